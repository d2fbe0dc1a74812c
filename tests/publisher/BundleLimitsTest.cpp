// A bundle file is refused when it opens, before anything is unpacked, if its entries together would
// unpack past the total limit or it holds too many entries.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "publisher/AssetBundle.h"

namespace {

namespace fs = std::filesystem;
using ru::tovrik::publisher::AssetBundle;

void Put16(std::string& out, uint32_t v) { out += char(v & 0xff), out += char((v >> 8) & 0xff); }
void Put32(std::string& out, uint32_t v) { Put16(out, v & 0xffff), Put16(out, v >> 16); }

// A stored (uncompressed) zip archive whose directory claims `claimedSize` bytes for every entry: what a
// crafted file shows the opener before any byte is inflated.
std::string Archive(const std::vector<std::string>& names, uint32_t claimedSize) {
  std::string data, directory;
  for (const auto& name : names) {
    uint32_t offset = uint32_t(data.size());
    auto header = [&](std::string& out, bool central) {
      Put32(out, central ? 0x02014b50 : 0x04034b50);
      if (central) Put16(out, 20);
      Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);  // version, flags, stored, time, date
      Put32(out, 0), Put32(out, 0), Put32(out, claimedSize);                       // crc, compressed, uncompressed
      Put16(out, uint16_t(name.size())), Put16(out, 0);
      if (central) Put16(out, 0), Put16(out, 0), Put16(out, 0), Put32(out, 0), Put32(out, offset);
      out += name;
    };
    header(data, false);
    header(directory, true);
  }
  std::string out = data + directory;
  Put32(out, 0x06054b50), Put16(out, 0), Put16(out, 0);
  Put16(out, uint16_t(names.size())), Put16(out, uint16_t(names.size()));
  Put32(out, uint32_t(directory.size())), Put32(out, uint32_t(data.size())), Put16(out, 0);
  return out;
}

TEST(BundleLimits, TooManyEntriesOrTooManyBytesInAllAreRefusedAtOpen) {
  fs::path dir = fs::temp_directory_path() / ("tovrik-bundle-limits-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> many;
  for (int64_t i = 0; i <= AssetBundle::MAX_ENTRIES; ++i) many.push_back(std::to_string(i) + ".txt");
  std::vector<std::string> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(std::string("assets/part").append(std::to_string(i)));
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"many", Archive(many, 0), "entries (at most"},
      // Nine entries each under the per-entry limit, together past the total.
      {"inflating", Archive(nine, uint32_t(AssetBundle::MAX_ENTRY_BYTES)), "unpacks to more than 512 MB"},
      {"one-big", Archive({"bundle.json"}, uint32_t(AssetBundle::MAX_ENTRY_BYTES + 1)), "in one entry"},
  };
  for (const auto& c : cases) {
    std::string file = (dir / c.name).string();
    std::ofstream(file, std::ios::binary) << c.bytes;
    std::string error;
    EXPECT_EQ(AssetBundle::LoadFromFile(file, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  fs::remove_all(dir);
}

}  // namespace
