// The local analytics SDK: session records as JSON lines, a stable device id, identifiers kept out of the
// clear.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "packages/analytics_sdk/AnalyticsSdk.h"

namespace {

namespace fs = std::filesystem;
using analytics_sdk::AnalyticsSdk;

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(AnalyticsSdk, SessionAccountEventsAndEndAreAppendedAsJsonLines) {
  fs::path dir = fs::temp_directory_path() / ("tovrik-analytics-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_TRUE(AnalyticsSdk::Init("A1B2C3D4E5F6", "desktop", dir.string()));
  std::string device = AnalyticsSdk::GetDeviceId();
  EXPECT_EQ(device.size(), 32u);
  auto account = AnalyticsSdk::SetAccount(device);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->accountId(), device);
  AnalyticsSdk::OnEvent("level_start", {{"level", 3}});
  AnalyticsSdk::End();
  AnalyticsSdk::OnEvent("after_end");  // ignored

  auto lines = ReadLines(dir / "events.jsonl");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["type"], "session_start");
  EXPECT_EQ(lines[0]["channel"], "desktop");
  EXPECT_EQ(lines[0]["app"], "A1B2********") << "the application id is stored masked";
  EXPECT_EQ(lines[1]["type"], "account");
  EXPECT_EQ(lines[2]["name"], "level_start");
  EXPECT_EQ(lines[2]["parameters"]["level"], 3);
  EXPECT_EQ(lines[3]["type"], "session_end");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"].get<int>(), lines[i - 1]["seq"].get<int>() + 1);
  // The records hold the device id: owner-only, like the id file.
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(dir / "events.jsonl").permissions() & fs::perms::all, ownerOnly);
  EXPECT_EQ(fs::status(dir / "device_id").permissions() & fs::perms::all, ownerOnly);

  // The next start keeps the device id; a damaged id file is replaced by a fresh id.
  ASSERT_TRUE(AnalyticsSdk::Init("A1B2C3D4E5F6", "desktop", dir.string()));
  EXPECT_EQ(AnalyticsSdk::GetDeviceId(), device);
  AnalyticsSdk::End();
  { std::ofstream(dir / "device_id") << "garbage\n"; }
  ASSERT_TRUE(AnalyticsSdk::Init("A1B2C3D4E5F6", "desktop", dir.string()));
  EXPECT_NE(AnalyticsSdk::GetDeviceId(), device);
  EXPECT_EQ(AnalyticsSdk::GetDeviceId().size(), 32u);
  AnalyticsSdk::End();
  fs::remove_all(dir);
}

}  // namespace
