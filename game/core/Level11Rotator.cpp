/*
 * Replaces the node's tween with an endless z rotation of the opposite sign on each call.
 */
#include "game/core/Level11Rotator.h"

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void Level11Rotator::Action() {
  RotationDirection = RotationDirection == 0 ? -1 : -RotationDirection;
  engine::Tween::Kill(node());
  // One loop takes one second and turns Speed degrees; incremental looping adds each turn to the
  // last, so the node does not snap back.
  engine::Tween::DoRotate(node(), glm::vec3(0.0f, 0.0f, float(RotationDirection * Speed)), 1.0f,
                          engine::RotateMode::Fast)
      ->SetRelative()
      ->SetEase(engine::Ease::Linear)
      ->SetLoops(-1, engine::LoopType::Incremental);
  PlaySoundAt(SoundType::MechanismStart, node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Level11Rotator, "Level11Rotator");
