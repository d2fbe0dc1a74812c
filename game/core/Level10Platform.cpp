/*
 * Advances a bounded step counter and activates the animation object that matches the step's
 * direction.
 */
#include "game/core/Level10Platform.h"

#include "engine/core/Node.h"
#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void Level10Platform::Move() {
  CurrentPosition += Delta;
  PlaySoundAt(SoundType::MechanismStart, node()->position());
  if (Delta > 0) {
    if (IncreaseAnimation) IncreaseAnimation->SetActive(true);
  } else if (DecreaseAnimation) {
    DecreaseAnimation->SetActive(true);
  }
  // Delta flips on arrival, after the animation was chosen: reaching 1 with the defaults sets it
  // to -1 for the next call.
  if (CurrentPosition >= MaxPosition) {
    CurrentPosition = MaxPosition;
    Delta = -Delta;
  } else if (CurrentPosition <= MinPosition) {
    CurrentPosition = MinPosition;
    Delta = -Delta;
  }
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Level10Platform, "Level10Platform");
