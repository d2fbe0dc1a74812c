#include "game/core/RopeDisabler.h"

namespace ru::tovrik::game {

void RopeDisabler::Disable() {
  for (auto& attachment : RopeAttachments)
    if (attachment) attachment->SetEnabled(false);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RopeDisabler, "RopeDisabler");
