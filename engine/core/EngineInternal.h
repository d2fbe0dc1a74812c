#pragma once
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

// The engine's side of the object model: Node and Behaviour report what happens to them here, and
// Behaviour's routine and invocation calls land here. Only engine/core includes this header (the layer
// check refuses it anywhere else), so game code goes through Node and Behaviour instead.
class EngineInternal {
 public:
  // A component was added to a node (runs its creation step when the node is active and no build is open).
  static void OnComponentAttached(Engine& e, Component* component) { e.OnComponentAttached(component); }
  // A node became active or inactive in the hierarchy (its subtree's OnEnable/OnDisable, routines stopped).
  static void OnNodeActivated(Engine& e, Node* node) { e.OnNodeActivated(node); }
  static void OnNodeDeactivated(Engine& e, Node* node) { e.OnNodeDeactivated(node); }
  static void OnBehaviourEnabledChanged(Engine& e, Behaviour* behaviour) { e.OnBehaviourEnabledChanged(behaviour); }

  static RoutineHandle StartRoutine(Engine& e, Behaviour* owner, Routine routine) {
    return e.StartRoutine(owner, std::move(routine));
  }
  static void StopRoutine(Engine& e, const RoutineHandle& handle) { e.StopRoutine(handle); }
  static void StopAllRoutines(Engine& e, Behaviour* owner) { e.StopAllRoutines(owner); }
  // rate 0: once.
  static void AddInvoke(Engine& e, Behaviour* owner, const std::string& name, double delay, double rate,
                        std::function<void()> fn) {
    e.AddInvoke(owner, name, delay, rate, std::move(fn));
  }
  // name null: every invocation of the owner.
  static void CancelInvoke(Engine& e, Behaviour* owner, const std::string* name) { e.CancelInvoke(owner, name); }
  static bool IsInvoking(const Engine& e, const Behaviour* owner, const std::string& name) {
    return e.IsInvoking(owner, name);
  }
  // Is the engine running the end-of-frame routines? A wait for the end of frame set there resumes at the
  // next frame's end.
  static bool InEndOfFramePass(const Engine& e) { return e._inEndOfFramePass; }
};

}  // namespace engine
