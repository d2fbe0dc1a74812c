#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;

// An on/off switch: a click flips isOn; a change raises onValueChanged(isOn). The `graphic` (a check mark
// or a filled star) is drawn only while on.
class Toggle final : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    v("isOn", isOn);
    v("graphic", graphic);
    v("onValueChanged", onValueChanged);
  }
  static void Actions(ActionTable<Toggle>& t) { t("SetIsOn", &Toggle::SetIsOn); }

  void Awake() override;
  void OnEnable() override;
  // Changes the state; a real change updates the graphic and raises onValueChanged.
  void SetIsOn(bool value);
  // Changes the state and the graphic without raising anything.
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(const PointerEventData& data) override;

 private:
  void UpdateGraphic();
};

}  // namespace engine
