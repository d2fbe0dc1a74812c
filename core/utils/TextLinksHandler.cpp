/*
 * Finds which link of a rich-text label was clicked by laying the text out again and testing each
 * glyph's box. FindLinkAt needs both a Text and a RectTransform on the object. The layout settings
 * are copied from the label and must match how it is drawn, or clicks land on the wrong
 * characters.
 */
#include "core/utils/TextLinksHandler.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ru::tovrik::core::Utils {

std::string TextLinksHandler::FindLinkAt(glm::vec2 screenPoint) const {
  auto* text = GetComponent<engine::Text>();
  auto* rt = GetComponent<engine::RectTransform>();
  if (!text || !rt) return "";
  std::vector<engine::Font::LinkSpan> links;
  // Link spans are compared with positions in this decoded text, so they count characters without
  // tags.
  std::u32string shown = engine::Font::DecodeUtf8(engine::Font::StripRichText(text->text, &links));
  if (links.empty()) return "";
  std::shared_ptr<engine::Font> font;
  if (!text->font.empty())
    if (auto* e = engine::Engine::TryCurrent()) font = e->resources().Load<engine::Font>(text->font);
  if (!font) font = text->bold ? engine::Font::DefaultBold() : engine::Font::Default();
  if (!font) return "";
  engine::UiText run;
  run.text = text->text;
  run.richText = true;
  run.pixelSize = text->EffectivePixelSize();
  engine::UiRect r = rt->rect();
  run.rectMin = r.min();
  run.rectSize = r.size();
  run.toScreen = rt->LocalToScreen(true);
  run.alignment = text->alignment;
  run.wrap = text->wrap;
  run.lineSpacing = text->lineSpacing;
  // Undoes the label's transform, so the boxes can be tested in its own coordinates even when it
  // is rotated or scaled.
  glm::vec2 local = glm::vec2(glm::inverse(run.toScreen) * glm::vec3(screenPoint, 1.0f));
  auto metrics = font->GetMetrics(run.pixelSize);
  // Layout places the visible (non-space) characters in order: the k-th glyph is the k-th of them.
  std::vector<size_t> visible;
  // For "Go to site" this gives 0, 1, 3, 4, 6, 7, 8, 9: glyph 4 is character 6, the "s". Spaces
  // have no glyph, so a click in the gap between two words hits no link.
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != U' ' && shown[i] != U'\t' && shown[i] != U'\n' && shown[i] != U'\r') visible.push_back(i);
  auto glyphs = font->Layout(run);
  for (size_t k = 0; k < glyphs.size() && k < visible.size(); ++k) {
    const auto& g = glyphs[k];
    float advance = font->Advance(g.codepoint, run.pixelSize);
    if (local.x < g.pen.x || local.x > g.pen.x + advance || local.y < g.pen.y - metrics.descent ||
        local.y > g.pen.y + metrics.ascent)
      continue;
    for (const auto& link : links)
      if (visible[k] >= link.begin && visible[k] < link.end) return link.id;
    // The first glyph under the point decides; plain text ends the search.
    return "";
  }
  return "";
}

void TextLinksHandler::OnPointerClick(const engine::PointerEventData& data) {
  std::string link = FindLinkAt(data.position);
  if (!link.empty()) engine::platform::OpenUrl(link);
}

ENGINE_REGISTER_COMPONENT(TextLinksHandler, "TextLinksHandler");

}  // namespace ru::tovrik::core::Utils
