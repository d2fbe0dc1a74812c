// Pictures written as PNG read back as the same pixels, whatever filter each row chose.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/platform/TemporaryFolder.h"

namespace engine {
namespace {

struct PngCase {
  const char* name;
  int width, height;
  // Pixel bytes from (x, y, channel): flat areas, gradients and noise favour different row filters.
  uint8_t (*pixel)(int x, int y, int c, std::mt19937& random);
};

// A private folder, removed with everything in it.
struct Folder {
  std::filesystem::path path = platform::MakeTemporaryFolder("tovrik-png");
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

class PngWriteTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngWriteTest, ReadsBackAsTheSamePixels) {
  const PngCase& c = GetParam();
  std::mt19937 random(7);
  std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 4; ++ch) rgba[(size_t(y) * c.width + x) * 4 + ch] = c.pixel(x, y, ch, random);
  Folder dir;
  std::string file = (dir.path / "picture.png").string();
  ASSERT_TRUE(WritePng(file, c.width, c.height, rgba));
  std::string error;
  auto texture = Texture::FromFile(file, error);
  ASSERT_TRUE(texture) << error;
  ASSERT_EQ(texture->width(), c.width);
  ASSERT_EQ(texture->height(), c.height);
  EXPECT_TRUE(texture->pixels() == rgba);  // both bottom row first
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngWriteTest,
    ::testing::Values(
        PngCase{"OnePixel", 1, 1, [](int, int, int c, std::mt19937&) { return uint8_t(40 + c * 50); }},
        PngCase{"RowsDifferTopToBottom", 5, 9, [](int x, int y, int c, std::mt19937&) { return uint8_t(y * 29 + (c == 3 ? 0 : x)); }},
        PngCase{"Gradient", 130, 70, [](int x, int y, int c, std::mt19937&) { return uint8_t(c == 0 ? x * 2 : c == 1 ? y * 3 : c == 2 ? x + y : 255); }},
        // Incompressible: the stream spans several image-data chunks.
        PngCase{"Noise", 300, 200, [](int, int, int, std::mt19937& r) { return uint8_t(r()); }}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(PngWrite, RefusesBadSizesAndUnwritablePathsLeavingNoFile) {
  Folder dir;
  std::vector<uint8_t> four(16, 9);
  EXPECT_FALSE(WritePng((dir.path / "a.png").string(), 0, 4, four));
  EXPECT_FALSE(WritePng((dir.path / "b.png").string(), 3, 3, four));  // fewer pixels than the size says
  EXPECT_FALSE(WritePng((dir.path / "missing" / "c.png").string(), 2, 2, four));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
}  // namespace engine
