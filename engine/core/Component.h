#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Node;
class Engine;

// A piece of data or behaviour attached to one node. Created only through Node::AddComponent (or by
// instantiating a template) and destroyed through Destroy / DestroyImmediate; the node owns it.
//
// Lifecycle (every component): Awake once, when it is created on a node that is active in the hierarchy
// (inside AddComponent or Instantiate, after the whole copy is built), otherwise at the node's first
// activation; OnDestroy once, when destruction takes effect. Behaviours add enable, start and the frame
// calls (see Behaviour.h).
class Component : public Object {
 public:
  ~Component() override;

  // The node this component is attached to (valid for the component's whole life).
  Node* node() const { return _node; }
  // Registered type name ("Rigidbody", "GM", ...), or the C++ type name when not registered.
  std::string TypeName() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  bool IsAwake() const { return _awoken; }
  // True once Destroy has been requested (the component still works until the end of the frame).
  bool IsDestroyRequested() const { return _destroyRequested; }
  int ExecutionOrder() const { return _executionOrder; }

 public:
  virtual void Awake() {}
  virtual void OnDestroy() {}

 protected:
  Component() = default;

 private:
  friend class Node;
  friend class Engine;
  friend class Behaviour;
  Node* _node = nullptr;
  int _executionOrder = 0;
  bool _awoken = false;
  bool _destroyRequested = false;
  bool _destroyed = false;
};

}  // namespace engine
