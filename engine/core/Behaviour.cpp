/*
 * Passes a behaviour's routine and delayed-call requests on to EngineInternal, so their
 * bookkeeping sits with the engine and not here. Those calls need a live engine: Engine::Current
 * throws std::logic_error when there is none.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/core/Node.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  Node::StructureChanged();
  // The flag is stored even when no engine exists. An engine is told after the store, since it
  // reads the new value to choose between OnEnable and OnDisable.
  if (Engine* engine = Engine::TryCurrent()) EngineInternal::OnBehaviourEnabledChanged(*engine, this);
}

bool Behaviour::isActiveAndEnabled() const { return _enabled && node() && node()->activeInHierarchy() && !_destroyed; }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return EngineInternal::StartRoutine(Engine::Current(), this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { EngineInternal::StopRoutine(Engine::Current(), handle); }

void Behaviour::StopAllRoutines() { EngineInternal::StopAllRoutines(Engine::Current(), this); }

void Behaviour::Invoke(const std::string& name, double seconds, std::function<void()> fn) {
  // A rate of 0.0 marks a call that runs once.
  EngineInternal::AddInvoke(Engine::Current(), this, name, seconds, 0.0, std::move(fn));
}

void Behaviour::InvokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn) {
  EngineInternal::AddInvoke(Engine::Current(), this, name, delay, rate, std::move(fn));
}

void Behaviour::CancelInvoke(const std::string& name) { EngineInternal::CancelInvoke(Engine::Current(), this, &name); }

// The null name matches each invocation of this behaviour.
void Behaviour::CancelInvoke() { EngineInternal::CancelInvoke(Engine::Current(), this, nullptr); }

bool Behaviour::IsInvoking(const std::string& name) const {
  return EngineInternal::IsInvoking(Engine::Current(), this, name);
}

}  // namespace engine
