#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/UiDrawList.h"

namespace engine {

// A TrueType font (.ttf) read with stb_truetype. Metrics, measuring and layout need no GL context, so the
// UI lays out text headless exactly as it draws in the window; the GL backend rasterises glyphs from here.
// Sizes are em sizes in pixels.
class Font final : public Asset {
 public:
  struct Metrics {
    float ascent = 0;      // above the baseline (positive)
    float descent = 0;     // below the baseline (positive)
    float lineHeight = 0;  // baseline to baseline
  };
  // A glyph placed by Layout: its code point and its pen position (baseline, left) in layout space.
  struct PlacedGlyph {
    uint32_t codepoint = 0;
    glm::vec2 pen{0.0f};
  };
  // A rasterised glyph: 8-bit coverage, `offset` from the pen to the bitmap's bottom-left (y up).
  struct GlyphBitmap {
    int width = 0, height = 0;
    glm::vec2 offset{0.0f};
    std::vector<uint8_t> alpha;  // rows top to bottom
  };

  ~Font() override;

  // Reads a font file; null with `error` set when the file is missing or not a font.
  static std::shared_ptr<Font> FromFile(const std::string& file, std::string& error);
  // The UI's regular and bold faces (the system's DejaVu Sans, with a CJK face for the code points it
  // lacks when one is installed); null when not installed (logged once).
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> DefaultBold();

  Metrics GetMetrics(float pixelSize) const;
  // Horizontal advance of one code point (kerning not included).
  float Advance(uint32_t codepoint, float pixelSize) const;
  // Size of a text: widest line and total height (lines × line height × lineSpacing). wrapWidth <= 0
  // breaks only at '\n'.
  glm::vec2 Measure(const std::string& text, float pixelSize, float wrapWidth = 0.0f, float lineSpacing = 1.0f) const;
  // Lines of a text after breaking at '\n' and, with wrapWidth > 0, at spaces (a word longer than the
  // width is split between characters).
  std::vector<std::u32string> BreakLines(const std::string& text, float pixelSize, float wrapWidth) const;
  // Places every visible glyph of a text run inside its rectangle (the run's own pixel space, y up).
  std::vector<PlacedGlyph> Layout(const UiText& run) const;
  // Rasterises a glyph at a pixel size (code points missing from the font come out as '?').
  GlyphBitmap Rasterize(uint32_t codepoint, float pixelSize) const;
  bool HasGlyph(uint32_t codepoint) const;

  // A clickable span of rich text: the link id and the span's characters in the text without markup.
  struct LinkSpan {
    std::string id;
    size_t begin = 0, end = 0;  // code point indices [begin, end)
  };
  // Removes markup tags (<b>, </b>, <i>, </i>, <color=...>, </color>, <size=...>, </size>,
  // <link="id"> ... </link>) and collects the link spans. Text that only looks like a tag stays.
  static std::string StripRichText(const std::string& text, std::vector<LinkSpan>* links = nullptr);

  // UTF-8 to code points; malformed bytes become U+FFFD.
  static std::u32string DecodeUtf8(const std::string& text);

 private:
  Font() = default;
  float Scale(float pixelSize) const;
  int GlyphFor(uint32_t codepoint) const;
  float Kerning(uint32_t a, uint32_t b, float pixelSize) const;
  float LineWidth(const std::u32string& line, float pixelSize) const;

  // Where this face has no glyph for a code point (CJK texts), the fallback face draws it.
  bool FromFallback(uint32_t codepoint) const;
  std::shared_ptr<const Font> _fallback;

  class FileData;
  std::unique_ptr<FileData> _data;
  struct Info;
  std::unique_ptr<Info> _info;
  int _ascent = 0, _descent = 0, _lineGap = 0;
  mutable std::unordered_map<uint32_t, int> _glyphCache;
};

}  // namespace engine
