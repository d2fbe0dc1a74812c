/*
 * Forwards static calls to the current engine's TimeState and clock, so an engine must be current.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Current().time(); }
}

float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = std::max(0.0f, scale); }
// Inside a fixed step the fixed values stand in for the frame's, so shared code advances by the
// right amount in either kind of update.
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::time() { return float(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::realtimeSinceStartup() { return float(Engine::Current().clock().Now()); }
double Time::realtimeSinceStartupAsDouble() { return Engine::Current().clock().Now(); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// The floor keeps the step above zero: passing 0 stores 0.0001.
void Time::SetFixedDeltaTime(float step) { T().fixedDeltaTime = std::max(0.0001f, step); }
float Time::fixedTime() { return float(T().fixedTime); }
uint64_t Time::frameCount() { return T().frameCount; }

}  // namespace engine
