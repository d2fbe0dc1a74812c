/*
 * Switches off the listed attachments, skipping empty entries, and plays one sound at this node
 * even when the list is empty.
 */
#include "game/core/RopeDisabler.h"

#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void RopeDisabler::Disable() {
  for (auto& attachment : RopeAttachments)
    if (attachment) attachment->SetEnabled(false);
  PlaySoundAt(SoundType::MechanismStart, node()->position(), 0.6f);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RopeDisabler, "RopeDisabler");
