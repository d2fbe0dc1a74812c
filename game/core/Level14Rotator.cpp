/*
 * Replaces the node's running tween with a single eased turn about z.
 */
#include "game/core/Level14Rotator.h"

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void Level14Rotator::Action() {
  engine::Tween::Kill(node());
  // The turn is relative: interrupted at -30 degrees, the default angle makes it end at -120.
  engine::Tween::DoRotate(node(), glm::vec3(0.0f, 0.0f, float(RotationAngle)), RotationTime, engine::RotateMode::Fast)
      ->SetRelative()
      ->SetEase(Ease);
  PlaySoundAt(SoundType::MechanismStart, node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Level14Rotator, "Level14Rotator");
