#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

// A text label: a UTF-8 string laid out inside the rectangle with an alignment, wrapped at the width or
// not, optionally shrunk to fit (bestFit). Measuring uses the font's metrics (headless too); without a
// font file it falls back to an estimate of 0.55 em per character and 1.2 em per line.
//
// The localized-text component writes `text` through SetText; textChanged lets others follow the label.
class Text final : public Graphic {
 public:
  std::string text;
  std::string font;  // resource path of a .ttf; empty: the default UI font
  bool bold = false;
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.0f;
  bool bestFit = false;  // shrink (down to minFontSize) until the text fits the rectangle
  int minFontSize = 16;
  bool richText = true;  // markup tags (<b>, <color=..>, <link=..> ...) are hidden, not shown

  Text() { color = glm::vec4(0.13f, 0.13f, 0.18f, 1.0f); }

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v("text", text);
    v("font", font);
    v("bold", bold);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("wrap", wrap);
    v("lineSpacing", lineSpacing);
    v("bestFit", bestFit);
    v("minFontSize", minFontSize);
    v("richText", richText);
  }

  // Changes the shown string; raises textChanged when it differs.
  void SetText(const std::string& value);
  Event<> textChanged;

  // Size the text needs at a font size, wrapped at wrapWidth (<= 0: only at line breaks).
  glm::vec2 Measure(float pixelSize, float wrapWidth) const;
  // Font size actually drawn (fontSize, or smaller with bestFit).
  float EffectivePixelSize() const;
  // Preferred size for the current rectangle width (wrapping) at the drawn size.
  glm::vec2 preferredSize() const;

  void Populate(UiDrawList& list, float alpha) const override;

  // Line breaking with the fallback metrics (no font file); exposed for tests.
  static std::vector<std::string> EstimateLines(const std::string& text, float pixelSize, float wrapWidth);

 private:
  std::shared_ptr<Font> ResolveFont() const;
  mutable std::string _loadedFontPath;
  mutable std::shared_ptr<Font> _font;
  mutable bool _fontResolved = false;
  // Best-fit result for the last (text, size, rectangle) seen.
  mutable std::string _fitText;
  mutable glm::vec2 _fitRect{-1.0f};
  mutable int _fitFontSize = -1;
  mutable float _fitResult = 0.0f;
};

}  // namespace engine
