#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;
class RectTransform;

// Press feedback of a selectable: tint its target graphic, shrink it, both, or nothing.
enum class SelectableTransition { None = 0, ColorTint = 1, Scale = 2, ColorTintAndScale = 3 };

// Base of the tappable controls (button, toggle, slider). Interactable only when its own switch and every
// canvas group above allow it; a control that is not interactable ignores taps (and still blocks them).
class Selectable : public Behaviour, public IPointerHandler {
 public:
  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTintAndScale;
  Ref<Graphic> targetGraphic;  // null: the graphic on the same node
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec4 disabledColor{0.7f, 0.7f, 0.7f, 0.6f};
  float pressedScale = 0.93f;

  template <class V>
  void Visit(V& v) {
    v("interactable", interactable);
    v("transition", transition);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("pressedScale", pressedScale);
  }

  // Own switch and canvas groups allow interaction, and the behaviour is active and enabled.
  bool IsInteractable() const;
  void SetInteractable(bool value);
  bool isPressed() const { return _pressed; }

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

  bool WantsClick() const override { return true; }
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

 protected:
  // Applies the feedback of the current state (normal, pressed, disabled).
  void ApplyState();
  Graphic* ResolveTarget() const;
  bool _pressed = false;
};

}  // namespace engine
