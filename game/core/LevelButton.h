#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// A tappable button placed in a level: a tap raises OnClick, whose authored calls set off a mechanism
// (Level10Platform.Move, Level11Rotator.Action, RopeDisabler.Disable ...). A one-shot button accepts one
// tap; a repeatable one accepts taps at least DelayBetweenClicks seconds apart. Its hint's pointing hand
// follows the ShowButtonTutorial switch of the game parameters.
class LevelButton : public engine::Behaviour {
 public:
  bool DisableOnPress = true;
  engine::Ref<engine::Node> SinglePressAnimation;  // restarted on the one-shot press
  engine::Ref<engine::Node> PressAnimation;        // restarted on every press of a repeatable button
  engine::Ref<engine::Node> Tutorial;              // hint; its descendant "HandCursor" is the hand
  engine::Event<> OnClick;
  double DelayBetweenClicks = 0.0;
  bool Enabled = true;

  // Handles one tap: ignored while disabled or within DelayBetweenClicks of the last accepted tap;
  // otherwise raises OnClick, plays the press feedback and requests haptic feedback.
  void Click();
  // Shows the hint's pointing hand exactly when the game parameters ask for button hints.
  void OnParamsChanged();
  double lastClickTime() const { return _lastClickTime; }

  template <class V>
  void Visit(V& v) {
    v("DisableOnPress", DisableOnPress);
    v("SinglePressAnimation", SinglePressAnimation);
    v("PressAnimation", PressAnimation);
    v("Tutorial", Tutorial);
    v("OnClick", OnClick);
    v("DelayBetweenClicks", DelayBetweenClicks);
    v("Enabled", Enabled);
  }
  static void Actions(engine::ActionTable<LevelButton>& t) { t("Click", &LevelButton::Click); }

  void Start() override;
  void OnDisable() override;
  void OnMouseUpAsButton() override;

 private:
  double _lastClickTime = 0.0;  // engine real time of the last accepted tap
  bool _clicked = false;
  bool _subscribed = false;
};

}  // namespace ru::tovrik::game
