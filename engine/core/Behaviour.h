#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

struct Collision;
class Collider;
struct Collision2D;
class Collider2D;
struct PointerEvent;

// A component that can be enabled and receives the lifecycle and frame calls.
//
// Order (written down once; tests/engine/core check it with a recording component):
//   Awake -> OnEnable (each time it becomes enabled on an active node) -> Start (once, before its first
//   fixed step or update, never inside the call that created it) -> FixedUpdate / Update / LateUpdate ...
//   -> OnDisable (when either enabled or active-in-hierarchy stops being true) -> OnDestroy (once, after
//   OnDisable).
// Deactivating the node stops the behaviour's routines; disabling the behaviour stops none. Delayed
// invocations keep running while disabled and stop when the behaviour is destroyed.
class Behaviour : public Component {
 public:
  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  // Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a routine on this behaviour; its first segment runs inside this call. Refused (logged, empty
  // handle) when the node is inactive in the hierarchy.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Runs fn once after `seconds` of game time, under a name that CancelInvoke can use.
  void Invoke(const std::string& name, double seconds, std::function<void()> fn);
  // Runs fn after `delay` and then every `rate` seconds of game time until cancelled.
  void InvokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 public:
  // Lifecycle and message hooks (public so that engine systems can dispatch them).
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The frame calls. The engine stops calling one that a class leaves as it is here: these empty versions
  // note that they were reached, so a figure with hundreds of passive components costs nothing per frame.
  virtual void Update() { _passiveCalls |= PASSIVE_UPDATE; }
  virtual void FixedUpdate() { _passiveCalls |= PASSIVE_FIXED_UPDATE; }
  virtual void LateUpdate() { _passiveCalls |= PASSIVE_LATE_UPDATE; }

  // Physics contacts (dispatched after the step, to every behaviour on the node of each collider and, for
  // collisions, on the node of the collider's rigidbody).
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter2D(const Collision2D& collision) {}
  virtual void OnTriggerEnter2D(Collider2D* other) {}
  virtual void OnTriggerExit2D(Collider2D* other) {}
  // Taps routed to this node's collider (3D) when no UI element took them.
  virtual void OnMouseDown() {}
  virtual void OnMouseUpAsButton() {}
  // Immediate-mode drawing pass (Dear ImGui context is current). Called only for classes that declare it
  // (drawsGui()): the pass, its context and its font are made once the first of them is in a scene.
  virtual void OnGUI() {}
  // Whether this object's class, or a class between it and Behaviour, declares OnGUI.
  bool drawsGui() const { return _drawsGui; }
  // Notes what T declares on `made`, a T just made (AddComponent<T> and the type registry call it).
  template <class T>
  static void NoteClass(T* made) {
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) static_cast<Behaviour*>(made)->_drawsGui = true;
  }
  // Application notifications.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class Node;
  static constexpr uint8_t PASSIVE_UPDATE = 1, PASSIVE_FIXED_UPDATE = 2, PASSIVE_LATE_UPDATE = 4;
  uint8_t _passiveCalls = 0;  // frame calls this class does not override (found on their first call)
  bool _enabled = true;
  bool _drawsGui = false;
  bool _enableDelivered = false;  // OnEnable was called and OnDisable not yet
  bool _started = false;
  bool _inStartQueue = false;
};

}  // namespace engine
