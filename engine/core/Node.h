#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ScriptOrder.h"

namespace engine {

class Scene;
class Engine;

enum class Space { Self, World };

// A scene object with its transform. World axes: x right, y up, z forward (away from the default camera);
// Forward() is the local +z axis. Euler angles are degrees, applied z, then x, then y.
//
// Ownership: the parent owns its children, the scene owns its roots, the node owns its components.
// Create nodes with Node::Create; destroy them with engine::Destroy / DestroyImmediate (Object.h free
// functions in Engine.h).
class Node final : public Object {
 public:
  // Creates a node under parent, or as a root of the active scene when parent is null. The node is active.
  static Node* Create(const std::string& name, Node* parent = nullptr);
  ~Node() override;

  std::string name;
  std::string tag = "Untagged";

  int layer() const { return _layer; }
  void SetLayer(int layer);

  // --- activation
  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const;
  // Activating runs Awake/OnEnable of the subtree's components that became active; deactivating runs
  // OnDisable and stops the routines of the subtree's behaviours.
  void SetActive(bool active);

  // --- hierarchy
  Node* parent() const { return _parent; }
  Node* root();
  Scene* scene() const;
  size_t childCount() const { return _children.size(); }
  Node* GetChild(size_t index) const { return _children.at(index).get(); }
  // Children in order (a copy, safe to iterate while the hierarchy changes).
  std::vector<Node*> children() const;
  // Re-parents (null = root of this node's scene). Keeps the world transform when worldPositionStays.
  void SetParent(Node* newParent, bool worldPositionStays = true);
  size_t GetSiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Node* ancestor) const;
  // Direct child by name, or a '/'-separated path of direct children ("Body/Hips"); null when absent.
  Node* Find(const std::string& path) const;

  // --- transform (local)
  const glm::vec3& localPosition() const { return _localPosition; }
  const glm::quat& localRotation() const { return _localRotation; }
  const glm::vec3& localScale() const { return _localScale; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  // Both local values with one change mark over the subtree; marks nothing when the position and the
  // normalized rotation are bit for bit what the node holds (a pose written again every frame).
  void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  // --- transform (world)
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  const glm::mat4& localToWorldMatrix() const;
  const glm::mat4& worldToLocalMatrix() const;
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  glm::vec3 TransformVector(const glm::vec3& v) const;
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  // Increases on every change of this node's or an ancestor's transform (cheap change detection).
  uint64_t transformVersion() const;
  // Grows whenever any node's transform or layer changes (caches of the whole scene compare it).
  static uint64_t changeEpoch();
  // Grows whenever what the scenes hold changes shape: a node made, destroyed, activated, deactivated,
  // re-parented or reordered, a root added or removed, a component added or destroyed, a behaviour enabled
  // or disabled. A list gathered from the scenes (renderers, lights) is valid while it reads the same.
  static uint64_t structureEpoch();

  // --- components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    if constexpr (requires { &T::OnGUI; }) T::NoteClass(raw);
    Attach(std::move(component), ScriptOrderOf<T>());
    return raw;
  }
  // Adds a component made elsewhere (the template loader); runs its creation step like AddComponent.
  Component* AddComponent(std::unique_ptr<Component> component, int executionOrder);

  // The first live component that is a T, or null. Answers (absences too) are remembered per type until
  // the node's components change, so a repeated lookup costs a short scan instead of a cast per component.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : _lookups)
      if (l.type == type) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) {
        found = t;
        break;
      }
    if (_lookups.size() < MAX_LOOKUPS) _lookups.push_back({type, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    if (!GetComponent<T>()) return out;  // the remembered answer settles the common case: none
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : _children)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->_parent)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  // All components in order (a copy).
  std::vector<Component*> components() const;

  // Marks this node's root to survive scene loads (moves it to the engine's persistent scene).
  void DontDestroyOnLoad();

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  friend class Behaviour;
  Node();
  void Attach(std::unique_ptr<Component> component, int executionOrder);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    if (GetComponent<T>())
      for (auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) out.push_back(t);
    for (auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
  }
  void MarkTransformDirty();
  void MarkTransformDirty(uint64_t version);
  // Forgets the remembered lookups; called whenever a component is added, destroyed or removed.
  void ComponentsChanged() {
    _lookups.clear();
    StructureChanged();
  }
  static void StructureChanged();
  std::unique_ptr<Node> DetachFromParent();

  Node* _parent = nullptr;
  Scene* _scene = nullptr;  // set on roots; children ask their root
  std::vector<std::unique_ptr<Node>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  // Remembered GetComponent answers by type (the type_info's address: a type seen under two addresses
  // just takes two entries). The cap keeps a node probed for many types from growing without bound.
  struct Lookup {
    const std::type_info* type;
    void* found;
  };
  static constexpr size_t MAX_LOOKUPS = 16;
  mutable std::vector<Lookup> _lookups;
  int _layer = 0;
  bool _activeSelf = true;
  bool _destroyRequested = false;
  bool _destroyed = false;
  mutable bool _activeCached = true;
  mutable uint64_t _activeEpoch = 0;  // activationCounter when _activeCached was computed; 0 = never

  glm::vec3 _localPosition{0.0f};
  glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _localScale{1.0f};
  // World caches, each filled on first read after a change mark (MarkTransformDirty sets the flags).
  mutable glm::mat4 _localToWorld{1.0f};
  mutable glm::mat4 _worldToLocal{1.0f};
  mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool _worldDirty = true;
  mutable bool _inverseDirty = true;
  mutable bool _rotationDirty = true;
  mutable uint64_t _cachedParentVersion = 0;
  uint64_t _ownVersion = 1;
};

template <class T>
T* Component::GetComponent() const {
  return _node->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return _node->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _node->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _node->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _node->GetComponentInParent<T>();
}

// Euler helpers with the engine's convention (degrees; z, then x, then y).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace engine
