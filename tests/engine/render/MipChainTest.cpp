#include "engine/render/MipChain.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Texel i of a test image holds the channels (i, 10 * i, 255 - i, 100 + i): averages are easy to predict.
std::vector<uint8_t> Ramp(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i)
    rgba.insert(rgba.end(), {uint8_t(i), uint8_t(10 * i), uint8_t(255 - i), uint8_t(100 + i)});
  return rgba;
}

TEST(MipChain, EachLevelHalvesAndAveragesTheTexelsItCovers) {
  struct Case {
    int width, height;
    int halfWidth, halfHeight;
    std::vector<int> firstRed;  // the red channel of each texel of the smaller level, row by row
  };
  const Case cases[] = {
      {2, 2, 1, 1, {(0 + 1 + 2 + 3 + 2) / 4}},
      {4, 2, 2, 1, {(0 + 1 + 4 + 5 + 2) / 4, (2 + 3 + 6 + 7 + 2) / 4}},
      {3, 3, 1, 1, {(0 + 1 + 3 + 4 + 2) / 4}},             // an odd last column and row are dropped
      {1, 4, 1, 2, {(0 + 0 + 1 + 1 + 2) / 4, (2 + 2 + 3 + 3 + 2) / 4}},  // one texel wide: pairs down the column
      {4, 1, 2, 1, {(0 + 1 + 0 + 1 + 2) / 4, (2 + 3 + 2 + 3 + 2) / 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<uint8_t> image = Ramp(c.width, c.height);
    MipChain::Level level = MipChain::Halve(image.data(), c.width, c.height);
    ASSERT_EQ(level.width, c.halfWidth);
    ASSERT_EQ(level.height, c.halfHeight);
    ASSERT_EQ(level.rgba.size(), size_t(c.halfWidth) * c.halfHeight * 4);
    for (size_t i = 0; i < c.firstRed.size(); ++i) EXPECT_EQ(level.rgba[i * 4], c.firstRed[i]) << "texel " << i;
  }
}

TEST(MipChain, AveragesEveryChannelAndEndsAtOneTexel) {
  std::vector<uint8_t> image = {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 1, 2, 3, 4};
  MipChain::Level level = MipChain::Halve(image.data(), 2, 2);
  ASSERT_EQ(level.rgba.size(), 4u);
  EXPECT_EQ(level.rgba, (std::vector<uint8_t>{128, 128, 128, 129}));  // (sum + 2) / 4
  EXPECT_EQ(MipChain::Halve(level.rgba.data(), 1, 1).width, 0);
  // A 5 x 3 image reaches 1 x 1 in two steps, as a GPU's chain does.
  std::vector<uint8_t> wide = Ramp(5, 3);
  MipChain::Level a = MipChain::Halve(wide.data(), 5, 3);
  MipChain::Level b = MipChain::Halve(a.rgba.data(), a.width, a.height);
  EXPECT_EQ(a.width * 10 + a.height, 21);
  EXPECT_EQ(b.width * 10 + b.height, 11);
}

}  // namespace
}  // namespace engine
