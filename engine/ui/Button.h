#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A tappable button: a click (press and release on it) raises onClick, whose authored calls run first,
// then the handlers added in code.
class Button final : public Selectable {
 public:
  Event<> onClick;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v("onClick", onClick);
  }
  static void Actions(ActionTable<Button>& t) { t("Press", &Button::Press); }

  // Raises onClick when interactable (what a click does).
  void Press();
  void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace engine
