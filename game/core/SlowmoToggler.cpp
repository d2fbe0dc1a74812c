/*
 * Sets the global clock speed directly; switching off gives 1, not a speed remembered from before.
 */
#include "game/core/SlowmoToggler.h"

#include "engine/core/Time.h"

namespace ru::tovrik::game {

void SlowmoToggler::Slowmo(bool slowmo) { engine::Time::SetTimeScale(slowmo ? 0.25f : 1.0f); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SlowmoToggler, "SlowmoToggler");
