/*
 * Loads TrueType faces with stb_truetype and turns text into lines, glyph positions and coverage
 * bitmaps. Layout() strips rich-text tags if asked, lets BreakLines() decode and wrap the text,
 * then places each glyph on its baseline in y-up pixels; Rasterize() makes the bitmap of one
 * glyph. Advance(), Kerning() and Rasterize() all ask FromFallback() first, so text is measured
 * with the same face it is drawn with. The font data must outlive the stb structure, which points
 * into the mapped file.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb_truetype.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Info {
  stbtt_fontinfo font;
};

// The font file mapped read-only rather than read: a CJK face is megabytes of outlines of which a game
// draws a few dozen, and only the pages touched become resident (shared with every other process using
// the same face). Packages replace font files by renaming, which leaves a mapping intact.
class Font::FileData {
 public:
  ~FileData() {
    // Null bytes mean that Map() never succeeded and there is nothing to release.
    if (_bytes) ::munmap(_bytes, _size);
  }
  // Call it once per object: the destructor releases only the last mapping stored.
  bool Map(const std::string& file, std::string& error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = "cannot open font file " + file + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    // Directories and other special files are refused, and so is an empty file, which cannot be
    // mapped.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if (ok) {
      void* bytes = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      ok = bytes != MAP_FAILED;
      if (ok) {
        // The mapping stays valid after the descriptor is closed below.
        _bytes = static_cast<unsigned char*>(bytes);
        _size = size_t(st.st_size);
      }
    }
    ::close(fd);
    if (!ok) error = "cannot read font file " + file;
    return ok;
  }
  const unsigned char* bytes() const { return _bytes; }
  size_t size() const { return _size; }

 private:
  unsigned char* _bytes = nullptr;
  size_t _size = 0;
};

// Defined here, where Info and FileData are complete types, as their unique_ptr members need for
// deletion.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& file, std::string& error) {
  std::shared_ptr<Font> font(new Font());
  font->_data = std::make_unique<FileData>();
  if (!font->_data->Map(file, error)) return nullptr;
  font->_info = std::make_unique<Info>();
  const unsigned char* data = font->_data->bytes();
  // stb reads table offsets from the file without bounds checks: too short a file is no font.
  int offset = font->_data->size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  // Index 0 picks the first face when the file is a collection (.ttc). stb keeps the data pointer
  // and copies nothing, so the mapping has to stay.
  if (offset < 0 || !stbtt_InitFont(&font->_info->font, data, offset)) {
    error = "not a TrueType font: " + file;
    return nullptr;
  }
  // These are in font units, with the descent negative for parts below the baseline; GetMetrics()
  // scales them.
  stbtt_GetFontVMetrics(&font->_info->font, &font->_ascent, &font->_descent, &font->_lineGap);
  return font;
}

namespace {
std::shared_ptr<Font> LoadSystemFont(const char* file) {
  std::string error;
  auto font = Font::FromFile(file, error);
  if (!font) Log::Error("Font: " + error + " (install fonts-dejavu-core)");
  return font;
}

// The first CJK face installed (the publisher build's texts are Chinese), or null.
std::shared_ptr<const Font> CjkFallback() {
  static std::once_flag once;
  static std::shared_ptr<const Font> font;
  // The search runs once per process and its result is kept, even when nothing was found, so a
  // font installed later is seen only after a restart.
  std::call_once(once, [] {
    // In order of preference: the first file that loads wins. A missing one is expected, so its
    // error is dropped.
    for (const char* file : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
      std::string error;
      if (auto f = Font::FromFile(file, error)) {
        font = f;
        return;
      }
    }
    Log::Warning("Font: no CJK font installed (fonts-wqy-microhei); Chinese texts show as '?'");
  });
  return font;
}
}  // namespace

bool Font::FromFallback(uint32_t codepoint) const {
  // True only when this face lacks the character and the fallback has it. A character that neither
  // has stays with this face, where GlyphFor() turns it into '?'.
  return _fallback && stbtt_FindGlyphIndex(&_info->font, int(codepoint)) == 0 && _fallback->HasGlyph(codepoint);
}

std::shared_ptr<Font> Font::Default() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] {
    font = LoadSystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Set inside the once-block, so no caller sees the font without it. The bold font uses the
    // same fallback, so CJK text looks the same in both.
    if (font) font->_fallback = CjkFallback();
  });
  return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] {
    font = LoadSystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (font) font->_fallback = CjkFallback();
  });
  return font;
}

// The pixel size is that of the em square, not of ascent plus descent. With 2048 units per em and
// a size of 32 the scale is 1/64, so an advance of 1024 units is 16 pixels.
float Font::Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&_info->font, pixelSize); }

int Font::GlyphFor(uint32_t codepoint) const {
  auto it = _glyphCache.find(codepoint);
  if (it != _glyphCache.end()) return it->second;
  int glyph = stbtt_FindGlyphIndex(&_info->font, int(codepoint));
  // Glyph 0 is the font's "missing" glyph. If the font has no '?' either, the result stays 0.
  if (glyph == 0 && codepoint != '?') glyph = stbtt_FindGlyphIndex(&_info->font, '?');
  _glyphCache[codepoint] = glyph;
  return glyph;
}

bool Font::HasGlyph(uint32_t codepoint) const {
  // Asks stb directly because GlyphFor() would answer with the '?' glyph for a missing character.
  return stbtt_FindGlyphIndex(&_info->font, int(codepoint)) != 0 || (_fallback && _fallback->HasGlyph(codepoint));
}

Font::Metrics Font::GetMetrics(float pixelSize) const {
  float s = Scale(pixelSize);
  // The descent comes out positive: ascent 1900, descent -500, no line gap and scale 0.01 give 19,
  // 5 and 24.
  return {_ascent * s, -_descent * s, (_ascent - _descent + _lineGap) * s};
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
  if (FromFallback(codepoint)) return _fallback->Advance(codepoint, pixelSize);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&_info->font, GlyphFor(codepoint), &advance, &bearing);
  return advance * Scale(pixelSize);
}

float Font::Kerning(uint32_t a, uint32_t b, float pixelSize) const {
  // Kerning pairs exist only within one face, so a pair that touches the fallback gets none.
  if (FromFallback(a) || FromFallback(b)) return 0.0f;
  return stbtt_GetGlyphKernAdvance(&_info->font, GlyphFor(a), GlyphFor(b)) * Scale(pixelSize);
}

float Font::LineWidth(const std::u32string& line, float pixelSize) const {
  float width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    width += Advance(line[i], pixelSize);
    // Kerning applies between neighbours only, so not after the last character. Layout() advances
    // by the same sums, which keeps centred and right-aligned lines exact.
    if (i + 1 < line.size()) width += Kerning(line[i], line[i + 1], pixelSize);
  }
  return width;
}

std::u32string Font::DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    // The high bits of the lead byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text, like any malformed one, becomes U+FFFD and skips
    // a single byte, so decoding picks up again at the next character.
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte. E4 B8 AD starts with 4, then takes in 0x38 and 0x2D
    // six bits at a time, giving U+4E2D.
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = text[i + k];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::vector<std::u32string> Font::BreakLines(const std::string& text, float pixelSize, float wrapWidth) const {
  std::vector<std::u32string> lines;
  std::u32string all = DecodeUtf8(text);
  std::u32string paragraph;
  auto flushParagraph = [&] {
    // A wrap width of 0 or less turns wrapping off.
    if (wrapWidth <= 0 || LineWidth(paragraph, pixelSize) <= wrapWidth) {
      lines.push_back(paragraph);
      return;
    }
    std::u32string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      // Next word with its leading spaces.
      size_t end = i;
      while (end < paragraph.size() && paragraph[end] == U' ') ++end;
      while (end < paragraph.size() && paragraph[end] != U' ') ++end;
      // The leading spaces belong to the word, so they are kept within a line and dropped at a
      // break. "aa bb cc" splits into "aa", " bb" and " cc"; if only "aa bb" fits, the lines are
      // "aa bb" and "cc".
      std::u32string word = paragraph.substr(i, end - i);
      std::u32string candidate = line + word;
      // An empty line takes the word even when it is too wide; the loop below then splits it.
      if (line.empty() || LineWidth(candidate, pixelSize) <= wrapWidth) {
        line = candidate;
      } else {
        lines.push_back(line);
        size_t firstVisible = word.find_first_not_of(U' ');
        line = firstVisible == std::u32string::npos ? std::u32string() : word.substr(firstVisible);
      }
      // A single word wider than the line is split between characters.
      while (LineWidth(line, pixelSize) > wrapWidth && line.size() > 1) {
        // At least one character goes on each line, so the loop ends even when the width is less
        // than a single glyph.
        size_t fit = 1;
        while (fit < line.size() && LineWidth(line.substr(0, fit + 1), pixelSize) <= wrapWidth) ++fit;
        lines.push_back(line.substr(0, fit));
        line = line.substr(fit);
      }
      i = end;
    }
    lines.push_back(line);
  };
  for (char32_t c : all) {
    // A carriage return is dropped, so "\r\n" breaks once.
    if (c == U'\n') {
      flushParagraph();
      paragraph.clear();
    } else if (c != U'\r') {
      paragraph.push_back(c);
    }
  }
  // The last paragraph has no newline to flush it. An empty text therefore gives one empty line,
  // and "a\n" gives two lines.
  flushParagraph();
  return lines;
}

glm::vec2 Font::Measure(const std::string& text, float pixelSize, float wrapWidth, float lineSpacing) const {
  auto lines = BreakLines(text, pixelSize, wrapWidth);
  float width = 0;
  for (auto& line : lines) width = std::max(width, LineWidth(line, pixelSize));
  // Empty lines count toward the height, so an empty text still measures one line high.
  return {width, lines.size() * GetMetrics(pixelSize).lineHeight * lineSpacing};
}

std::string Font::StripRichText(const std::string& text, std::vector<LinkSpan>* links) {
  // Tags match exactly and by case; an unknown one such as <B> stays in the text, as does a '<'
  // with no '>' after it.
  static const char* plain[] = {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
  std::string out;
  // Link spans count characters of the stripped text, not bytes, so that they fit the decoded
  // string.
  size_t codepoints = 0;
  // A stack, so with nested links </link> ends the innermost. A link left open is not reported.
  std::vector<LinkSpan> open;
  auto startsWith = [&](size_t at, const std::string& prefix) { return text.compare(at, prefix.size(), prefix) == 0; };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string tag = text.substr(i, close - i + 1);
        bool known = std::any_of(std::begin(plain), std::end(plain), [&](const char* p) { return tag == p; }) ||
                     startsWith(i, "<color=") || startsWith(i, "<size=");
        if (startsWith(i, "<link=")) {
          // Cuts off the 6 characters of "<link=" and the final '>'. For <link="shop"> (13
          // characters) that leaves "shop" with its quotes, which the next line removes.
          std::string id = tag.substr(6, tag.size() - 7);
          if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'')) id = id.substr(1, id.size() - 2);
          open.push_back({id, codepoints, codepoints});
          known = true;
        } else if (tag == "</link>") {
          if (!open.empty()) {
            // The end is exclusive: a<link=x>bc</link> gives the span 1 to 3.
            open.back().end = codepoints;
            if (links) links->push_back(open.back());
            open.pop_back();
          }
          known = true;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Counts each byte except UTF-8 continuation bytes (binary 10xxxxxx), so a character of
    // several bytes counts once.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++codepoints;
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::vector<Font::PlacedGlyph> Font::Layout(const UiText& run) const {
  std::vector<PlacedGlyph> out;
  if (run.text.empty() || run.pixelSize <= 0) return out;
  auto lines = BreakLines(run.richText ? StripRichText(run.text) : run.text, run.pixelSize, run.wrap ? run.rectSize.x : 0.0f);
  Metrics m = GetMetrics(run.pixelSize);
  float lineHeight = m.lineHeight * run.lineSpacing;
  float total = lines.size() * lineHeight;
  // Anchors are numbered row by row: the value 5 gives column 2 and row 1, middle right.
  int column = int(run.alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = int(run.alignment) / 3;     // 0 upper, 1 middle, 2 lower
  float top = run.rectMin.y + run.rectSize.y;
  // With y up, the block hangs down from its top edge. For a rectangle from 0 to 100 and text 40
  // high, that edge is at 100, 70 or 40 for upper, middle or lower.
  float blockTop = row == 0 ? top : row == 1 ? top - (run.rectSize.y - total) * 0.5f : run.rectMin.y + total;
  // The glyphs of a line sit between ascent and descent; spread the extra line gap evenly around them.
  float gap = (lineHeight - (m.ascent + m.descent)) * 0.5f;
  for (size_t l = 0; l < lines.size(); ++l) {
    const auto& line = lines[l];
    float width = LineWidth(line, run.pixelSize);
    float x = column == 0 ? run.rectMin.x
              : column == 1 ? run.rectMin.x + (run.rectSize.x - width) * 0.5f
                            : run.rectMin.x + run.rectSize.x - width;
    // With a block top of 100, line height 24, gap 1 and ascent 18, the second line (l = 1) has
    // its baseline at 57.
    float baseline = blockTop - l * lineHeight - gap - m.ascent;
    for (size_t i = 0; i < line.size(); ++i) {
      // Blanks have nothing to draw, but they still move the pen below.
      if (line[i] != U' ' && line[i] != U'\t') out.push_back({line[i], {x, baseline}});
      x += Advance(line[i], run.pixelSize);
      if (i + 1 < line.size()) x += Kerning(line[i], line[i + 1], run.pixelSize);
    }
  }
  return out;
}

Font::GlyphBitmap Font::Rasterize(uint32_t codepoint, float pixelSize) const {
  if (FromFallback(codepoint)) return _fallback->Rasterize(codepoint, pixelSize);
  GlyphBitmap bitmap;
  float s = Scale(pixelSize);
  int glyph = GlyphFor(codepoint);
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&_info->font, glyph, s, s, &x0, &y0, &x1, &y1);
  // A space has an empty box; it returns with zero size and no pixels, and the drawing call below
  // is skipped.
  bitmap.width = std::max(0, x1 - x0);
  bitmap.height = std::max(0, y1 - y0);
  // stb's y grows downward from the baseline; the bitmap's bottom edge is at -y1 in y-up space.
  bitmap.offset = {float(x0), float(-y1)};
  bitmap.alpha.assign(size_t(bitmap.width) * bitmap.height, 0);
  if (bitmap.width > 0 && bitmap.height > 0)
    stbtt_MakeGlyphBitmap(&_info->font, bitmap.alpha.data(), bitmap.width, bitmap.height, bitmap.width, s, s, glyph);
  return bitmap;
}

namespace {
// The constant exists so that its initializer registers the loader during static initialization.
// Fonts loaded this way get no fallback face, so characters they lack turn into '?'.
const bool ttfLoaderRegistered = [] {
  Resources::RegisterLoader(".ttf", [](const std::string& file, const std::string&, std::string& error) {
    return std::shared_ptr<Asset>(Font::FromFile(file, error));
  });
  return true;
}();
}  // namespace

}  // namespace engine
