// Text measuring and layout work headless (no GL), so the UI lays out the same text it draws.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "tests/support/TovrikProcess.h"

namespace engine {
namespace {

std::shared_ptr<Font> RequireFont() {
  auto font = Font::Default();
  return font;
}

TEST(Font, MeasureGrowsWithTextAndSize) {
  auto font = RequireFont();
  if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  glm::vec2 small = font->Measure("Level 12", 20.0f);
  glm::vec2 big = font->Measure("Level 12", 40.0f);
  EXPECT_GT(small.x, 0.0f);
  EXPECT_NEAR(big.x, small.x * 2.0f, 2.0f);
  EXPECT_NEAR(big.y, small.y * 2.0f, 1.0f);
  EXPECT_GT(font->Measure("Level 123", 20.0f).x, small.x);
  EXPECT_EQ(font->Measure("", 20.0f).x, 0.0f);
}

TEST(Font, WrapsAtSpacesAndSplitsLongWords) {
  auto font = RequireFont();
  if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  float wordWidth = font->Measure("rescue", 24.0f).x;
  auto lines = font->BreakLines("rescue the hero", 24.0f, wordWidth * 1.2f);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], U"rescue");
  EXPECT_EQ(lines[2], U"hero");
  // Explicit breaks stay; a word wider than the line is split instead of overflowing.
  EXPECT_EQ(font->BreakLines("a\nb", 24.0f, 0.0f).size(), 2u);
  auto split = font->BreakLines("ragdollragdollragdoll", 24.0f, wordWidth);
  EXPECT_GT(split.size(), 1u);
  glm::vec2 measured = font->Measure("rescue the hero", 24.0f, wordWidth * 1.2f);
  EXPECT_NEAR(measured.y, 3 * font->GetMetrics(24.0f).lineHeight, 0.01f);
}

TEST(Font, LayoutHonoursAlignment) {
  auto font = RequireFont();
  if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  UiText run;
  run.text = "OK";
  run.pixelSize = 30.0f;
  run.rectMin = {100.0f, 200.0f};
  run.rectSize = {300.0f, 100.0f};
  struct Case {
    TextAnchor anchor;
    float expectedLeft;  // first pen x, relative to the rectangle
  };
  float width = font->Measure("OK", 30.0f).x;
  for (Case c : {Case{TextAnchor::UpperLeft, 0.0f}, Case{TextAnchor::MiddleCenter, (300.0f - width) / 2},
                 Case{TextAnchor::LowerRight, 300.0f - width}}) {
    run.alignment = c.anchor;
    auto glyphs = font->Layout(run);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[0].pen.x - 100.0f, c.expectedLeft, 0.5f) << int(c.anchor);
    EXPECT_GT(glyphs[0].pen.y, 200.0f);
    EXPECT_LT(glyphs[0].pen.y, 300.0f);
  }
  run.alignment = TextAnchor::UpperLeft;
  float upper = font->Layout(run)[0].pen.y;
  run.alignment = TextAnchor::LowerLeft;
  EXPECT_GT(upper, font->Layout(run)[0].pen.y);
}

TEST(Font, MalformedUtf8BecomesReplacementCharacters) {
  std::string bad = "A\xC3";  // truncated two-byte sequence
  auto decoded = Font::DecodeUtf8(bad);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1], U'\xFFFD');
  EXPECT_EQ(Font::DecodeUtf8("\xD0\x9F")[0], U'\x41F');  // Cyrillic П
}

// Whatever the file holds, a file that is no font is an error, never a crash; a real face keeps working
// after the loader is done with the file.
TEST(Font, FilesThatAreNoFontAreRefused) {
  tests::TempFolder folder("font");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder.path / name, std::ios::binary) << bytes;
    return (folder.path / name).string();
  };
  const std::string cases[] = {"/nonexistent.ttf", folder.str(), write("empty.ttf", ""), write("short.ttf", "ttf"),
                               write("text.ttf", std::string(4096, 'x'))};
  for (const auto& file : cases) {
    std::string error;
    EXPECT_EQ(Font::FromFile(file, error), nullptr) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
  std::string error;
  auto real = Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
  if (!real) GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_TRUE(real->HasGlyph('A'));
  EXPECT_GT(real->Rasterize('A', 32.0f).width, 0);
}

}  // namespace
}  // namespace engine
