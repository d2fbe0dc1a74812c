#include "game/core/RopeDisabler.h"
#include "core/data/Constants.h"
#include "core/managers/Sound/SoundManager.h"

namespace ru::tovrik::game {

void RopeDisabler::Disable() {
  for (auto& attachment : RopeAttachments)
    if (attachment) attachment->SetEnabled(false);
  ::ru::tovrik::core::Managers::Sound::SoundManager::TryPlayAt(::ru::tovrik::core::Constants::SoundType::MechanismStart, node()->position(), 0.6f);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RopeDisabler, "RopeDisabler");
