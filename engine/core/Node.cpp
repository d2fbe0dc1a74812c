/*
 * Keeps a tree of nodes that own their children and components, and derives world transforms and
 * effective activity from local values on demand. Writing a local value marks the whole subtree
 * dirty, and the next read refills that node's world cache. Three process-wide counters tell
 * caches when transforms, activation or structure changed, so a write has to bump its counter
 * before anyone reads the result. Moves in the tree pass ownership through DetachFromParent, and
 * the engine hears of activation changes only after the tree is consistent again.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Shared by all nodes. SetLayer bumps it too, so changeEpoch moves on a layer change while no
// node's transformVersion does.
std::atomic<uint64_t> transformCounter{1};
// Bumped whenever any node's own active flag or parent changes: a node's cached activeInHierarchy is
// valid while this counter still reads what it read when the cache was filled.
std::atomic<uint64_t> activationCounter{1};
std::atomic<uint64_t> structureCounter{1};

#if defined(__SSE2__)
#ifdef GLM_FORCE_QUAT_DATA_WXYZ
#error "QuatProduct reads quaternions stored x, y, z, w"
#endif
// p * q with the products and sums glm's quaternion product makes, in its order (lanes x, y, z, w), so
// the result is bit for bit glm's.
inline __m128 QuatProduct(__m128 p, __m128 q) {
  // Flips the sign of the w lane only: t2 and t3 are added in x, y, z but subtracted in w, which
  // gives w = pw*qw - px*qx - py*qy - pz*qz.
  const __m128 negW = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
  __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)), q);
  __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 3, 3, 3)));
  __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 0, 2)));
  __m128 t4 = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 0, 2, 1)));
  return _mm_sub_ps(_mm_add_ps(_mm_add_ps(t1, _mm_xor_ps(t2, negW)), _mm_xor_ps(t3, negW)), t4);
}
#endif
}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, so z is applied, then x, then y. QuatToEuler relies on this
  // order.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  // Inverse of q = qy * qx * qz (rotation matrix R = Ry Rx Rz).
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, and asin would then return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = +-90 degrees, y and z turn about the same line and only their combination can be
    // recovered. z is set to 0 and y takes the whole turn: (90, 40, 10) comes back as about (90,
    // 30, 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
  // Brings each angle into [0, 360), so -30 becomes 330. The second loop also catches a tiny
  // negative angle that rounds to exactly 360 after the addition, and turns it into 0.
  for (int i = 0; i < 3; ++i) {
    while (e[i] < 0.0f) e[i] += 360.0f;
    while (e[i] >= 360.0f) e[i] -= 360.0f;
  }
  return e;
}

Node::Node() = default;

Node::~Node() {
  // Children and components are released by their unique_ptrs; the engine already ran their callbacks.
  MarkDead();
  // Lists gathered under the old structureEpoch may still point at this node.
  StructureChanged();
}

Node* Node::Create(const std::string& name, Node* parent) {
  std::unique_ptr<Node> node(new Node());
  node->name = name;
  // Moving the unique_ptr does not move the node, so this pointer stays valid after the parent or
  // scene takes ownership.
  Node* raw = node.get();
  if (parent) {
    node->_parent = parent;
    parent->_children.push_back(std::move(node));
    StructureChanged();
  } else {
    Engine::Current().activeScene().AddRoot(std::move(node));
  }
  return raw;
}

void Node::SetLayer(int layer) {
  int clamped = std::clamp(layer, 0, 31);
  // Compared after clamping: on a node at layer 31, a request for 40 changes nothing and keeps
  // scene caches valid.
  if (clamped != _layer) transformCounter++;
  _layer = clamped;
}

uint64_t Node::changeEpoch() { return transformCounter.load(std::memory_order_relaxed); }

uint64_t Node::structureEpoch() { return structureCounter.load(std::memory_order_relaxed); }

void Node::StructureChanged() { structureCounter.fetch_add(1, std::memory_order_relaxed); }

// Walks up until it meets an inactive node or passes the root. A single activation change anywhere
// outdates the cached answers of all nodes, so no subtree has to be visited to invalidate them.
bool Node::activeInHierarchy() const {
  uint64_t epoch = activationCounter.load(std::memory_order_relaxed);
  if (_activeEpoch == epoch) return _activeCached;
  bool active = true;
  for (const Node* n = this; n && active; n = n->_parent) active = n->_activeSelf;
  _activeCached = active;
  _activeEpoch = epoch;
  return active;
}

void Node::SetActive(bool active) {
  if (_activeSelf == active) return;
  bool wasActive = activeInHierarchy();
  _activeSelf = active;
  // Must come after the flag is written and before the second query, which would otherwise return
  // the answer cached for wasActive.
  activationCounter.fetch_add(1, std::memory_order_relaxed);
  StructureChanged();
  bool isActive = activeInHierarchy();
  // Under an inactive parent the own flag flips but the node stays inactive either way, so no
  // callbacks run.
  if (wasActive == isActive) return;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  if (isActive) EngineInternal::OnNodeActivated(*engine, this);
  else EngineInternal::OnNodeDeactivated(*engine, this);
}

Node* Node::root() {
  Node* n = this;
  while (n->_parent) n = n->_parent;
  return n;
}

// Only roots hold a scene pointer. The result is null while the topmost node is detached.
Scene* Node::scene() const {
  const Node* n = this;
  while (n->_parent) n = n->_parent;
  return n->_scene;
}

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(_children.size());
  for (auto& c : _children) out.push_back(c.get());
  return out;
}

// Unlinks the node and hands its ownership to the caller, who must place it somewhere or it is
// destroyed with its subtree. World caches are not marked here; SetParent does that afterwards.
std::unique_ptr<Node> Node::DetachFromParent() {
  if (_parent) {
    auto& siblings = _parent->_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (it->get() == this) {
        // Taken out before the erase, which would otherwise delete this node while its own method
        // runs.
        auto owned = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        activationCounter.fetch_add(1, std::memory_order_relaxed);
        StructureChanged();
        return owned;
      }
    }
    throw std::logic_error("Node: not found among its parent's children");
  }
  if (_scene) {
    Scene* scene = _scene;
    _scene = nullptr;
    StructureChanged();
    return scene->RemoveRoot(this);
  }
  throw std::logic_error("Node: has neither parent nor scene");
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  // A null parent counts as no change only if the node is already a root in a scene.
  if (newParent == _parent && (newParent || _scene)) return;
  // A cycle would make the nodes own each other and the walks up to the root endless.
  if (newParent && (newParent == this || newParent->IsChildOf(this)))
    throw std::logic_error("Node::SetParent: cannot parent \"" + name + "\" under its own descendant");
  // World values, activity and scene all depend on the current ancestors, so they are read before
  // the detach cuts that link.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  bool wasActive = activeInHierarchy();
  Scene* targetScene = newParent ? nullptr : scene();
  auto owned = DetachFromParent();
  if (newParent) {
    _parent = newParent;
    activationCounter.fetch_add(1, std::memory_order_relaxed);
    StructureChanged();
    newParent->_children.push_back(std::move(owned));
  } else {
    (targetScene ? *targetScene : Engine::Current().activeScene()).AddRoot(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 parentScale = _parent ? _parent->lossyScale() : glm::vec3(1.0f);
    // Divides per axis by the parent's scale and keeps its sign: world scale 3 under parent scale
    // -2 gives -1.5, and -1.5 * -2 is 3 again. The lower bound avoids division by zero; a zero
    // parent axis has sign 0 and yields 0.
    SetLocalScale(worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale));
  }
  // Needed when the local values were kept: the caches of the subtree still describe the old
  // parent.
  MarkTransformDirty();
  bool isActive = activeInHierarchy();
  if (Engine* engine = Engine::TryCurrent(); engine && wasActive != isActive) {
    if (isActive) EngineInternal::OnNodeActivated(*engine, this);
    else EngineInternal::OnNodeDeactivated(*engine, this);
  }
}

// A node with neither parent nor scene reports 0, the same as a first sibling.
size_t Node::GetSiblingIndex() const {
  if (_parent) {
    for (size_t i = 0; i < _parent->_children.size(); ++i)
      if (_parent->_children[i].get() == this) return i;
  } else if (_scene) {
    return _scene->IndexOf(this);
  }
  return 0;
}

void Node::SetSiblingIndex(size_t index) {
  std::vector<std::unique_ptr<Node>>* list = nullptr;
  if (_parent) list = &_parent->_children;
  else if (_scene) list = &_scene->_roots;
  if (!list) return;
  size_t current = GetSiblingIndex();
  // The list holds at least this node, so size - 1 cannot wrap. SetAsLastSibling depends on this
  // clamp.
  index = std::min(index, list->size() - 1);
  if (current == index) return;
  auto owned = std::move((*list)[current]);
  list->erase(list->begin() + long(current));
  // The index is the final position, so it needs no correction for the erase: moving B to 3 in A B
  // C D leaves A C D, then gives A C D B.
  list->insert(list->begin() + long(index), std::move(owned));
  StructureChanged();
}

void Node::SetAsLastSibling() { SetSiblingIndex(size_t(-1)); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// The walk starts at the node itself, so a node counts as its own child; SetParent's cycle check
// includes that case. A null ancestor gives false.
bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->_parent)
    if (n == ancestor) return true;
  return false;
}

// Takes one path part per level, so "Body/Hips" looks for Body here, then Hips under it. The first
// sibling with a matching name is final: if a second Body holds the Hips, the result is still
// null. An empty part, as after a trailing slash, looks for a child with an empty name.
Node* Node::Find(const std::string& path) const {
  const Node* current = this;
  size_t start = 0;
  while (current && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Node* next = nullptr;
    for (auto& c : current->_children)
      if (c->name == part) {
        next = c.get();
        break;
      }
    current = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Node*>(current);
}

// --- transform

// The new counter value: the old one may be what a node that never moved still holds (the first change
// in a process would otherwise leave a fresh node's version as it was).
void Node::MarkTransformDirty() { MarkTransformDirty(transformCounter.fetch_add(1, std::memory_order_relaxed) + 1); }

// One counter value for the whole subtree: versions only need to differ from what a reader saw before.
void Node::MarkTransformDirty(uint64_t version) {
  // Nodes that are already dirty are not skipped, because their version must still change for
  // readers that compare it. The cost grows with the size of the subtree.
  _worldDirty = true;
  _inverseDirty = true;
  _rotationDirty = true;
  _ownVersion = version;
  for (auto& c : _children) c->MarkTransformDirty(version);
}

uint64_t Node::transformVersion() const { return _ownVersion; }

void Node::SetLocalPosition(const glm::vec3& p) {
  _localPosition = p;
  MarkTransformDirty();
}
void Node::SetLocalRotation(const glm::quat& q) {
  _localRotation = glm::normalize(q);
  MarkTransformDirty();
}
void Node::SetLocalScale(const glm::vec3& s) {
  _localScale = s;
  MarkTransformDirty();
}
void Node::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  // Normalized before the comparison, since the stored rotation is normalized too; a scaled copy
  // of the same quaternion could otherwise look like a change.
  glm::quat rotation = glm::normalize(q);
  // Bitwise, so a signed zero or a NaN is stored exactly as a separate pair of writes would store it.
  if (std::memcmp(&p, &_localPosition, sizeof p) == 0 && std::memcmp(&rotation, &_localRotation, sizeof rotation) == 0)
    return;
  _localPosition = p;
  _localRotation = rotation;
  MarkTransformDirty();
}

glm::vec3 Node::localEulerAngles() const { return QuatToEuler(_localRotation); }
void Node::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

// Translation * rotation * scale, and the parent's matrix times that, written out for affine matrices
// (last row 0 0 0 1): the terms a full 4x4 product would add are exact zeros.
const glm::mat4& Node::localToWorldMatrix() const {
  // The node's own flag is enough, because a change to an ancestor marks every descendant. The
  // recursion below therefore stops at the first ancestor with a clean matrix.
  if (_worldDirty) {
    glm::mat3 r = glm::mat3_cast(_localRotation);
    glm::vec3 x = r[0] * _localScale.x, y = r[1] * _localScale.y, z = r[2] * _localScale.z;
    const glm::vec3& t = _localPosition;
    if (_parent) {
      const glm::mat4& p = _parent->localToWorldMatrix();
      _localToWorld[0] = p[0] * x.x + p[1] * x.y + p[2] * x.z;
      _localToWorld[1] = p[0] * y.x + p[1] * y.y + p[2] * y.z;
      _localToWorld[2] = p[0] * z.x + p[1] * z.y + p[2] * z.z;
      _localToWorld[3] = p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3];
    } else {
      _localToWorld = glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(t, 1.0f));
    }
    _worldDirty = false;
  }
  return _localToWorld;
}

const glm::mat4& Node::worldToLocalMatrix() const {
  if (_inverseDirty) {
    _worldToLocal = glm::inverse(localToWorldMatrix());
    _inverseDirty = false;
  }
  return _worldToLocal;
}

glm::vec3 Node::position() const { return glm::vec3(localToWorldMatrix()[3]); }

// Composed from this node up (not from the parent's cached rotation): the same products in the same order
// whether or not an ancestor's answer is remembered, so a cached read is bit for bit a fresh one.
glm::quat Node::rotation() const {
  if (_rotationDirty) {
    glm::quat q;
#if defined(__SSE2__)
    // Loads four floats starting at x, which needs the x, y, z, w layout checked at the top. Each
    // ancestor is then multiplied on the left, so the outermost rotation acts last.
    __m128 product = _mm_loadu_ps(&_localRotation.x);
    for (const Node* n = _parent; n; n = n->_parent) product = QuatProduct(_mm_loadu_ps(&n->_localRotation.x), product);
    _mm_storeu_ps(&q.x, product);
#else
    q = _localRotation;
    for (const Node* n = _parent; n; n = n->_parent) q = n->_localRotation * q;
#endif
    // Normalizing once after the whole product removes the length error built up over a deep
    // chain.
    _worldRotation = glm::normalize(q);
    _rotationDirty = false;
  }
  return _worldRotation;
}

glm::vec3 Node::eulerAngles() const { return QuatToEuler(rotation()); }

// A plain per-axis product that ignores rotation between the levels, so under a rotated parent
// with uneven scale it only approximates the real matrix. It is not cached and walks to the root
// each time.
glm::vec3 Node::lossyScale() const {
  glm::vec3 s = _localScale;
  for (const Node* n = _parent; n; n = n->_parent) s *= n->_localScale;
  return s;
}

void Node::SetPosition(const glm::vec3& p) {
  // The stored position is relative to the parent, so the world point goes through the parent's
  // inverse matrix, not this node's.
  if (_parent) SetLocalPosition(glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
  else SetLocalPosition(p);
}

void Node::SetRotation(const glm::quat& q) {
  // Solves parent * local = q for local: with the parent turned 30 degrees about y and 90 wanted,
  // the local turn is 60.
  if (_parent) SetLocalRotation(glm::inverse(_parent->rotation()) * q);
  else SetLocalRotation(q);
}

void Node::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Node::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  // Both against the parent as it stands, then one pass over the subtree (physics writes every body so).
  if (_parent) {
    _localPosition = glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f));
    _localRotation = glm::normalize(glm::inverse(_parent->rotation()) * q);
  } else {
    _localPosition = p;
    _localRotation = glm::normalize(q);
  }
  MarkTransformDirty();
}

// Taken from the rotation alone, so scale does not change the length of the axis.
glm::vec3 Node::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::up() const { return rotation() * glm::vec3(0, 1, 0); }

// For a node at (10, 0, 0) with scale 2 and no rotation, (1, 0, 0) becomes (12, 0, 0) as a point,
// (1, 0, 0) as a direction and (2, 0, 0) as a vector.
glm::vec3 Node::TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Node::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Node::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Node::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Node::TransformVector(const glm::vec3& v) const { return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f)); }

void Node::Translate(const glm::vec3& delta, Space space) {
  // The offset is turned by the node's rotation but not scaled, so its length is in world units.
  if (space == Space::Self) SetPosition(position() + TransformDirection(delta));
  else SetPosition(position() + delta);
}

void Node::Rotate(const glm::vec3& eulerDegrees, Space space) {
  glm::quat r = EulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the node's own axes, on the left about the world axes.
  if (space == Space::Self) SetLocalRotation(_localRotation * r);
  else SetRotation(r * rotation());
}

void Node::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Turns the offset from the pivot: 90 degrees about y around the origin takes (1, 0, 0) to (0,
  // 0, -1). The rotation below adds the same turn to the node itself.
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Node::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  glm::vec3 dir = worldPoint - position();
  // A target at the node's own position gives no direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // Looking straight along the default up would make the cross product below nearly zero and its
  // normalization meaningless, so +z stands in for up.
  glm::vec3 upv = glm::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f ? glm::vec3(0, 0, 1) : worldUp;
  // Build a rotation whose +z is dir and +y is as close to up as possible.
  glm::vec3 x = glm::normalize(glm::cross(upv, dir));
  glm::vec3 y = glm::cross(dir, x);
  glm::mat3 m(x, y, dir);
  SetRotation(glm::quat_cast(m));
}

// --- components

Component* Node::AddComponent(std::unique_ptr<Component> component, int executionOrder) {
  Component* raw = component.get();
  Attach(std::move(component), executionOrder);
  return raw;
}

void Node::Attach(std::unique_ptr<Component> component, int executionOrder) {
  component->_node = this;
  component->_executionOrder = executionOrder;
  Component* raw = component.get();
  _components.push_back(std::move(component));
  // Clears the remembered lookups before the engine is told, because a remembered "none" for this
  // type would hide the new component from code run by that call.
  ComponentsChanged();
  if (Engine* engine = Engine::TryCurrent()) EngineInternal::OnComponentAttached(*engine, raw);
}

std::vector<Component*> Node::components() const {
  std::vector<Component*> out;
  // A destroyed component can still be in the list, so the result may be shorter than _components.
  for (auto& c : _components)
    if (!c->_destroyed) out.push_back(c.get());
  return out;
}

void Node::DontDestroyOnLoad() {
  // The whole tree moves, including the ancestors and siblings of the node it was called on.
  Node* r = root();
  Engine& engine = Engine::Current();
  if (r->_scene == &engine.persistentScene()) return;
  // As a root, it leaves through the scene branch of DetachFromParent; this pointer owns the tree
  // until the persistent scene takes it.
  auto owned = r->DetachFromParent();
  engine.persistentScene().AddRoot(std::move(owned));
}

}  // namespace engine
