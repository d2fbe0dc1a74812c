/*
 * Turns the interactable and pressed state of a control into a tint and a feedback scale. The
 * pointer handlers only change _pressed; ApplyState then derives the whole look afresh. LateUpdate
 * repeats this, so a canvas group change or a directly written field shows without a notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::Awake() {
  EnsureRectTransform(node());
  ApplyState();
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(node());
}

void Selectable::SetInteractable(bool value) {
  interactable = value;
  // Otherwise the control could look pressed again once it is re-enabled.
  if (!value) _pressed = false;
  ApplyState();
}

Graphic* Selectable::ResolveTarget() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return node()->GetComponent<Graphic>();
}

void Selectable::ApplyState() {
  bool tint = transition == SelectableTransition::ColorTint || transition == SelectableTransition::ColorTintAndScale;
  bool scale = transition == SelectableTransition::Scale || transition == SelectableTransition::ColorTintAndScale;
  bool active = IsInteractable();
  if (Graphic* g = ResolveTarget()) {
    // Disabled wins over pressed. Without a tint transition white is written, which clears a tint
    // left by an earlier setting.
    glm::vec4 c = !tint ? glm::vec4(1.0f) : !active ? disabledColor : _pressed ? pressedColor : normalColor;
    g->tint = c;
  }
  if (auto* rt = node()->GetComponent<RectTransform>()) rt->SetFeedbackScale((scale && _pressed && active) ? pressedScale : 1.0f);
}

void Selectable::OnDisable() {
  _pressed = false;
  ApplyState();
}

void Selectable::LateUpdate() { ApplyState(); }

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  ApplyState();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  _pressed = false;
  ApplyState();
}

}  // namespace engine
