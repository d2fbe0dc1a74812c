#include "game/core/Level14Rotator.h"

#include "core/data/Constants.h"
#include "core/managers/Sound/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"

namespace ru::tovrik::game {

void Level14Rotator::Action() {
  engine::Tween::Kill(node());
  engine::Tween::DoRotate(node(), glm::vec3(0.0f, 0.0f, float(RotationAngle)), RotationTime, engine::RotateMode::Fast)
      ->SetRelative()
      ->SetEase(Ease);
  ::ru::tovrik::core::Managers::Sound::SoundManager::TryPlayAt(::ru::tovrik::core::Constants::SoundType::MechanismStart, node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Level14Rotator, "Level14Rotator");
