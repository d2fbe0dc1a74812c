#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;
class UiDrawList;
struct UiRect;

// Base of the drawn UI elements (images, texts). A graphic draws its RectTransform's rectangle with its
// colour times the tint (press feedback) times the alpha of its canvas groups, and, when raycastTarget is
// on, takes taps inside that rectangle (a tap target blocks what lies beneath it, interactable or not).
class Graphic : public Behaviour {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;
  // Runtime multiplier set by the selectable that uses this graphic (never stored).
  glm::vec4 tint{1.0f};

  template <class V>
  void Visit(V& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
  }

  void Awake() override;

  RectTransform* rectTransform() const;
  // Does a tap at this screen point land on the graphic (its rectangle; masks are checked by the caller)?
  virtual bool HitTest(glm::vec2 screenPoint) const;
  // Appends the graphic's draw items; `alpha` is the canvas-group factor.
  virtual void Populate(UiDrawList& list, float alpha) const = 0;
  // The colour actually drawn.
  glm::vec4 DrawColor(float alpha) const { return color * tint * glm::vec4(1.0f, 1.0f, 1.0f, alpha); }

 protected:
  // Appends `rect` (in the RectTransform's own space) as one quad mapped to the screen through `rt`, so
  // rotated and scaled elements keep their shape, in DrawColor(alpha), showing `uvRect` of `texture`
  // (null: flat colour).
  void AddQuad(UiDrawList& list, const RectTransform& rt, const UiRect& rect, float alpha,
               std::shared_ptr<const Texture> texture, const glm::vec4& uvRect) const;
};

}  // namespace engine
