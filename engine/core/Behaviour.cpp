#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  if (Engine* engine = Engine::TryCurrent()) engine->OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const { return _enabled && node() && node()->activeInHierarchy() && !_destroyed; }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }

void Behaviour::StopRoutine(const RoutineHandle& handle) { Engine::Current().StopRoutine(handle); }

void Behaviour::StopAllRoutines() { Engine::Current().StopAllRoutines(this); }

void Behaviour::Invoke(const std::string& name, double seconds, std::function<void()> fn) {
  Engine::Current().AddInvoke(this, name, seconds, 0.0, std::move(fn));
}

void Behaviour::InvokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn) {
  Engine::Current().AddInvoke(this, name, delay, rate, std::move(fn));
}

void Behaviour::CancelInvoke(const std::string& name) { Engine::Current().CancelInvoke(this, &name); }

void Behaviour::CancelInvoke() { Engine::Current().CancelInvoke(this, nullptr); }

bool Behaviour::IsInvoking(const std::string& name) const { return Engine::Current().IsInvoking(this, name); }

}  // namespace engine
