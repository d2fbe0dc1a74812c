#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture;
class Font;

// Horizontal and vertical placement of a text run inside its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// One textured or flat quad in screen pixels (origin bottom-left, y up). Corners go bottom-left,
// top-left, top-right, bottom-right (the order of RectTransform.GetWorldCorners), so rotated and scaled
// elements need no extra data. The colour's alpha already holds every CanvasGroup factor.
struct UiQuad {
  glm::vec2 corners[4]{};
  glm::vec4 color{1.0f};
  std::shared_ptr<const Texture> texture;  // null: flat colour
  // Part of the texture drawn: x, y, width, height in 0..1 texture coordinates (y up from the bottom row).
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

// One run of text laid out inside a rectangle. The rectangle is given in the element's own pixel space
// (rectMin/rectSize) and mapped to the screen by toScreen (a 2D affine transform; identity when the
// rectangle already is in screen pixels), so scaled and rotated labels keep their layout.
struct UiText {
  std::string text;                 // UTF-8; '\n' breaks lines
  std::shared_ptr<Font> font;       // null: the default UI font
  float pixelSize = 32.0f;          // em size in the element's pixel space
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 rectMin{0.0f};
  glm::vec2 rectSize{0.0f};
  glm::mat3 toScreen{1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;                 // break lines at rectSize.x
  float lineSpacing = 1.0f;         // multiple of the font's line height
  bool richText = false;            // hide markup tags (<b>, <i>, <color=..>, <size=..>, <link=..>)
};

// Everything the UI wants drawn this frame, grouped by canvas. Filled in the Render phase by the UI
// (RenderSystem::UI_FILL_PRIORITY), drawn after the 3D scene and image effects and before the screen
// overlays, then cleared. Canvases draw in ascending sortingOrder (equal orders in submission order);
// inside a canvas, items draw in submission order (later on top).
class UiDrawList {
 public:
  struct Item {
    enum class Kind { Quad, Text, PushClip, PopClip } kind = Kind::Quad;
    UiQuad quad;
    UiText text;
    glm::vec4 clip{0.0f};  // PushClip: x, y, width, height in screen pixels
  };
  struct Canvas {
    int sortingOrder = 0;
    size_t submission = 0;  // keeps equal sorting orders stable
    std::vector<Item> items;
  };

  // Starts a new canvas; the following Add calls go into it until the next BeginCanvas.
  void BeginCanvas(int sortingOrder) {
    _canvases.push_back(Canvas{sortingOrder, _canvases.size(), {}});
  }
  void AddQuad(const UiQuad& quad) { Current().items.emplace_back().quad = quad; }
  void AddText(const UiText& text) {
    Item& item = Current().items.emplace_back();
    item.kind = Item::Kind::Text;
    item.text = text;
  }
  // Limits the following items to a screen rectangle (scroll view masks); nested clips intersect.
  void PushClipRect(const glm::vec4& rect) { Current().items.push_back(Item{Item::Kind::PushClip, {}, {}, rect}); }
  void PopClipRect() { Current().items.push_back(Item{Item::Kind::PopClip, {}, {}, {}}); }

  // A quad from an axis-aligned screen rectangle (x, y, width, height).
  static UiQuad RectQuad(const glm::vec4& rect, const glm::vec4& color,
                         std::shared_ptr<const Texture> texture = nullptr,
                         const glm::vec4& uvRect = {0.0f, 0.0f, 1.0f, 1.0f}) {
    UiQuad q;
    q.corners[0] = {rect.x, rect.y};
    q.corners[1] = {rect.x, rect.y + rect.w};
    q.corners[2] = {rect.x + rect.z, rect.y + rect.w};
    q.corners[3] = {rect.x + rect.z, rect.y};
    q.color = color;
    q.texture = std::move(texture);
    q.uvRect = uvRect;
    return q;
  }

  const std::vector<Canvas>& canvases() const { return _canvases; }
  bool empty() const { return _canvases.empty(); }
  void Clear() { _canvases.clear(); }

 private:
  Canvas& Current() {
    if (_canvases.empty()) BeginCanvas(0);
    return _canvases.back();
  }
  std::vector<Canvas> _canvases;
};

}  // namespace engine
