/*
 * Turns taps into OnClick events with visual, sound and haptic feedback, and keeps the hint hand
 * in step with the game parameters. Start subscribes to parameter changes and then runs the
 * handler once for the initial state. Mouse taps and the authored Click action pass through the
 * same checks.
 */
#include "game/core/LevelButton.h"

#include "core/data/TimeUtils.h"
#include "core/managers/Vibro/VibroManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/core/utils/LevelSound.h"
#include "game/core/utils/ManagerLookup.h"
#include "game/data/GameDynamicDataContainer.h"

namespace ru::tovrik::game {

using Data::GameDynamicDataContainer;

void LevelButton::Start() {
  if (auto* data = ManagerLookup::Find<GameDynamicDataContainer>()) {
    data->GameParams.OnChanged.Add(this, &LevelButton::OnParamsChanged);
    _subscribed = true;
  }
  OnParamsChanged();
}

void LevelButton::OnDisable() {
  if (!_subscribed) return;
  // The container is looked up again because it may be gone by now; the flag is cleared either
  // way.
  if (auto* data = ManagerLookup::Find<GameDynamicDataContainer>())
    data->GameParams.OnChanged.Remove(this, &LevelButton::OnParamsChanged);
  _subscribed = false;
}

void LevelButton::OnParamsChanged() {
  if (!Tutorial) return;
  auto* data = ManagerLookup::Find<GameDynamicDataContainer>();
  // Without a data container the hand is shown.
  bool show = data ? data->GameParams.ShowButtonTutorial() : true;
  if (auto* hand = core::Utils::SceneObjectUtils::FindDescendent(Tutorial.Get(), "HandCursor")) hand->SetActive(show);
}

void LevelButton::OnMouseUpAsButton() { Click(); }

void LevelButton::Click() {
  if (!Enabled) return;
  // The engine's monotonic clock: setting the device clock back must not block taps for as long.
  double now = engine::Time::realtimeSinceStartupAsDouble();
  // _clicked lets the first tap through early on: with a delay of 2 and the clock at 1, 0 + 2 > 1
  // would refuse it.
  if (_clicked && _lastClickTime + DelayBetweenClicks > now) return;
  _clicked = true;
  _lastClickTime = now;
  OnClick.Raise();
  if (DisableOnPress) {
    if (SinglePressAnimation) {
      // Switching off first makes an already active object activate again, which restarts its
      // animation.
      SinglePressAnimation->SetActive(false);
      SinglePressAnimation->SetActive(true);
    }
    if (Tutorial) Tutorial->SetActive(false);
    Enabled = false;
  } else if (PressAnimation) {
    PressAnimation->SetActive(false);
    PressAnimation->SetActive(true);
  }
  PlaySoundAt(SoundType::LevelButton, node()->position());
  if (auto* vibro = ManagerLookup::Find<core::Managers::Vibro::VibroManager>())
    vibro->Vibrate(core::Managers::Vibro::VibroType::ImpactMedium);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::LevelButton, "LevelButton");
