/*
 * Measures a text and hands it to the draw list. ResolveFont supplies the font for both jobs; when
 * it finds none, Measure falls back to estimated lines built from a fixed advance per character.
 * EffectivePixelSize picks the size, and with bestFit it calls Measure repeatedly against the
 * node's rectangle, so preferredSize and Populate work with the same size.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(engine::Text, "Text");

namespace engine {

namespace {
constexpr float kEstimateAdvance = 0.55f;  // em per character without a font file
constexpr float kEstimateLine = 1.2f;      // em per line

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
size_t CodepointCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void Text::SetText(const std::string& value) {
  if (value == text) return;
  text = value;
  textChanged.Raise();
}

std::shared_ptr<Font> Text::ResolveFont() const {
  // The path is remembered even when loading fails, so a missing font is looked up and warned
  // about once, not on each measure or draw. Changing the path triggers a new lookup.
  if (_fontResolved && _loadedFontPath == font) return _font;
  _fontResolved = true;
  _loadedFontPath = font;
  _font.reset();
  if (!font.empty()) {
    if (Engine* engine = Engine::TryCurrent()) _font = engine->resources().Load<Font>(font);
    if (!_font) Log::Warning("UI: no font \"" + font + "\" for \"" + node()->name + "\"; using the default");
  }
  if (!_font) _font = bold ? Font::DefaultBold() : Font::Default();
  if (!_font) _font = Font::Default();
  return _font;
}

// A wrapWidth of 0 or less turns wrapping off. At pixelSize 20 the advance is 11, so a width of
// 100 holds 9 characters and "hello world" becomes two lines. An empty text still gives one empty
// line, and so does the part after a final newline.
std::vector<std::string> Text::EstimateLines(const std::string& value, float pixelSize, float wrapWidth) {
  std::vector<std::string> lines;
  float advance = kEstimateAdvance * pixelSize;
  size_t start = 0;
  while (true) {
    size_t end = value.find('\n', start);
    std::string paragraph = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (wrapWidth <= 0.0f || float(CodepointCount(paragraph)) * advance <= wrapWidth) {
      lines.push_back(paragraph);
    } else {
      // Greedy word wrap; a word longer than the width is split between characters.
      std::string line;
      size_t i = 0;
      while (i <= paragraph.size()) {
        size_t space = paragraph.find(' ', i);
        std::string word = paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (float(CodepointCount(candidate)) * advance <= wrapWidth) {
          line = candidate;
        } else {
          if (!line.empty()) lines.push_back(line);
          line.clear();
          while (float(CodepointCount(word)) * advance > wrapWidth && word.size() > 1) {
            // At least one character is taken per round, so the loop ends even when the width is
            // smaller than one advance.
            size_t fit = std::max<size_t>(1, size_t(wrapWidth / advance));
            size_t bytes = 0, count = 0;
            while (bytes < word.size() && count < fit) {
              ++bytes;
              while (bytes < word.size() && (static_cast<unsigned char>(word[bytes]) & 0xC0) == 0x80) ++bytes;
              ++count;
            }
            lines.push_back(word.substr(0, bytes));
            word = word.substr(bytes);
          }
          line = word;
        }
        if (space == std::string::npos) break;
        i = space + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

glm::vec2 Text::Measure(float pixelSize, float wrapWidth) const {
  // Markup must not add to the measured width, so the tags are removed first.
  const std::string shown = richText ? Font::StripRichText(text) : text;
  if (auto f = ResolveFont()) return f->Measure(shown, pixelSize, wrapWidth, lineSpacing);
  auto lines = EstimateLines(shown, pixelSize, wrapWidth);
  float width = 0.0f;
  for (auto& l : lines) width = std::max(width, float(CodepointCount(l)) * kEstimateAdvance * pixelSize);
  return {width, float(lines.size()) * kEstimateLine * pixelSize * lineSpacing};
}

float Text::EffectivePixelSize() const {
  if (!bestFit) return float(fontSize);
  RectTransform* rt = rectTransform();
  if (!rt) return float(fontSize);
  glm::vec2 size = rt->rect().size();
  // The search below may measure the text many times, so its last result is reused while text,
  // rectangle size and fontSize stay the same.
  if (_fitText == text && _fitRect == size && _fitFontSize == fontSize) return _fitResult;
  float chosen = float(std::max(1, std::min(minFontSize, fontSize)));
  // Runs from large to small, so the first size that fits is the largest. The half unit of slack
  // tolerates small rounding differences. If none fits, chosen keeps the smaller of minFontSize
  // and fontSize, but at least 1.
  for (int s = fontSize; s >= std::max(1, minFontSize); --s) {
    glm::vec2 m = Measure(float(s), wrap ? size.x : 0.0f);
    if (m.x <= size.x + 0.5f && m.y <= size.y + 0.5f) {
      chosen = float(s);
      break;
    }
  }
  _fitText = text;
  _fitRect = size;
  _fitFontSize = fontSize;
  _fitResult = chosen;
  return chosen;
}

glm::vec2 Text::preferredSize() const {
  RectTransform* rt = rectTransform();
  // With wrapping, the current rectangle width is the limit and the height follows from it; 0
  // measures unwrapped lines.
  float width = (wrap && rt) ? rt->rect().width : 0.0f;
  return Measure(EffectivePixelSize(), width);
}

void Text::Populate(UiDrawList& list, float alpha) const {
  RectTransform* rt = rectTransform();
  if (!rt || text.empty()) return;
  UiRect r = rt->rect();
  UiText run;
  run.text = text;
  run.font = ResolveFont();
  run.pixelSize = EffectivePixelSize();
  run.color = DrawColor(alpha);
  run.rectMin = r.min();
  run.rectSize = r.size();
  // The visual matrix includes the press feedback scales, so a label shrinks together with its
  // pressed button while the rectangle stays in unscaled local units.
  run.toScreen = rt->LocalToScreen(true);
  run.alignment = alignment;
  run.wrap = wrap;
  run.lineSpacing = lineSpacing;
  run.richText = richText;
  list.AddText(run);
}

}  // namespace engine
