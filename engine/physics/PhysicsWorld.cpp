#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Contacts closer than this count as touching (Bullet keeps points a little apart as well).
constexpr float kContactSlop = 0.01f;
// A kinematic move faster than this in one step is a teleport, not a motion that pushes.
constexpr float kTeleportSpeed = 60.0f;
constexpr float kTeleportAngularSpeed = 60.0f;
// Queries of unlimited length stop here.
constexpr float kMaxQueryDistance = 10000.0f;

glm::vec3 AbsScale(const Node* node) { return glm::abs(node->lossyScale()); }

float Volume(const ColliderShape& s, const glm::vec3& scale) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: return std::max(1e-6f, s.size.x * s.size.y * s.size.z * scale.x * scale.y * scale.z);
    case ColliderShape::Kind::Sphere: {
      float r = s.radius * std::max({scale.x, scale.y, scale.z});
      return std::max(1e-6f, 4.18879f * r * r * r);
    }
    case ColliderShape::Kind::Capsule: {
      float r = s.radius;
      return std::max(1e-6f, 3.14159f * r * r * std::max(s.height, 2 * r) * scale.x * scale.y * scale.z);
    }
    case ColliderShape::Kind::Mesh: {
      if (!s.mesh) return 1e-6f;
      glm::vec3 size = s.mesh->bounds().size() * scale;
      return std::max(1e-6f, size.x * size.y * size.z);
    }
  }
  return 1e-6f;
}

}  // namespace

struct BodyRec;
struct JointRec;

struct ColliderRec {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  uint64_t id = 0;
  BodyRec* body = nullptr;
  Rigidbody* owner = nullptr;  // the attached rigidbody (also for trigger records)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  bool shapeDirty = true;
  bool triangleMesh = false;
  glm::vec3 builtScale{1.0f};
  int childIndex = -1;
  int layer = 0;
  uint64_t nodeVersion = 0;
};

struct BodyRec {
  Rigidbody* rb = nullptr;     // dynamic or kinematic owner; null for static and trigger records
  Rigidbody* owner = nullptr;  // trigger records: the rigidbody the trigger moves with
  Node* node = nullptr;
  std::vector<ColliderRec*> colliders;
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  bool inWorld = false;
  bool dirty = true;        // shape, mass and flags rebuild (re-adds the body)
  bool propsDirty = false;  // mass, drag, gravity, constraints (in place)
  bool filterDirty = false; // re-add to refresh broadphase filtering
  bool trigger = false;
  bool promoted = false;    // a static collider that moved: simulated as kinematic from then on
  uint64_t version = 0;
  glm::vec3 scale{1.0f};
  glm::vec3 comLocal{0.0f};  // centre of mass in the node's rotation frame (world units)
  uint32_t layerBits = 0;
  int depth = 0;
  glm::vec3 preVelocity{0.0f};
  std::vector<JointRec*> joints;
  // Kinematic motion: node poses are sampled once per frame (tweens and clips move nodes per frame), the
  // velocity is measured over game time between samples and extrapolated for extra steps in one frame.
  glm::vec3 kinPos{0.0f};
  glm::quat kinRot{1.0f, 0.0f, 0.0f, 0.0f};
  double kinTime = -1.0;
  glm::vec3 kinVel{0.0f}, kinAngVel{0.0f};
  int kinPredicted = 0;
  bool stepDriven = false;  // moved by MovePosition/MoveRotation (once per step)

  bool isDynamic() const { return rb && !rb->isKinematic(); }
  bool isKinematic() const { return (rb && rb->isKinematic()) || trigger || promoted; }
  bool isStatic() const { return !rb && !trigger && !promoted; }
  bool hasRigidbody() const { return rb || (trigger && owner) || promoted; }

  ColliderRec* ColliderAt(int index) const {
    if (colliders.empty()) return nullptr;
    if (colliders.size() == 1) return colliders[0];
    for (auto* c : colliders)
      if (c->childIndex == index) return c;
    for (auto* c : colliders)
      if (c->triangleMesh) return c;
    return colliders[0];
  }

  btTransform FrameFromNode() const {
    glm::quat q = node->rotation();
    glm::vec3 p = node->position() + q * comLocal;
    return ToBt(p, q);
  }
};

struct JointRec {
  Joint* joint = nullptr;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;
  bool dirty = true;
  bool spring = false;
};

struct PairKey {
  uint64_t a, b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairContact {
  Ref<Collider> a, b;  // a has the lower id
  Ref<Rigidbody> rbA, rbB;
  bool trigger = false;
  glm::vec3 relativeVelocity{0.0f};  // vB - vA
  glm::vec3 impulse{0.0f};           // on A
  std::vector<ContactPoint> points;  // normals point from B to A
};

struct PhysicsWorld::Impl {
  Engine& engine;
  PhysicsWorld* self;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  struct Filter : btOverlapFilterCallback {
    Impl* impl;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  } filter;

  std::unordered_map<Collider*, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<Rigidbody*, std::unique_ptr<BodyRec>> rigidbodies;
  std::vector<std::unique_ptr<BodyRec>> looseBodies;  // static and trigger records
  std::unordered_map<Joint*, std::unique_ptr<JointRec>> joints;
  std::set<PairKey> ignored;
  std::array<uint32_t, 32> matrix{};
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  bool attachDirty = false;
  bool orderDirty = true;
  bool locked = false;
  uint64_t steps = 0;
  float stepDt = 0.02f;
  std::vector<BodyRec*> ordered;  // every body, parents before children

  std::map<PairKey, PairContact> stepContacts;
  std::map<PairKey, PairContact> previousContacts;
  int phaseId = 0;

  Impl(Engine& e, PhysicsWorld* s) : engine(e), self(s) {}

  // --- records
  void AttachColliders();
  BodyRec* DesiredBody(ColliderRec* c, Rigidbody** owner, bool* loose);
  void Detach(ColliderRec* c);
  void RemoveBody(BodyRec* body);
  void DeleteLooseIfEmpty(BodyRec* body);
  void Rebuild(BodyRec* body);
  void ApplyProps(BodyRec* body);
  bool BuildShape(ColliderRec* c, const glm::vec3& scale);
  btTransform ChildTransform(BodyRec* body, ColliderRec* c) const;
  void ComputeCenterOfMass(BodyRec* body);
  void AddToWorld(BodyRec* body);
  void RemoveFromWorld(BodyRec* body);
  void BuildJoint(JointRec* j);
  void DropConstraint(JointRec* j);
  void ApplyStructure();
  void SyncPoses(bool forStep);
  void SyncKinematic(BodyRec* body, bool moved);
  void UpdateOrder();
  std::vector<BodyRec*> AllBodies();

  // --- step
  void PreTick(float dt);
  void PostTick();
  void WriteBack();
  void CheckJoints();
  void Dispatch();

  // --- filtering
  bool LayersCollide(int a, int b) const { return ((matrix[a] >> b) & 1) != 0; }
  bool ColliderPairAllowed(const ColliderRec* a, const ColliderRec* b) const;
  bool IsIgnored(uint64_t a, uint64_t b) const { return ignored.count(a < b ? PairKey{a, b} : PairKey{b, a}) != 0; }

  BodyRec* RecOf(const btCollisionObject* o) const { return o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr; }
  BodyRec* RecOf(const Rigidbody* rb) const {
    auto it = rigidbodies.find(const_cast<Rigidbody*>(rb));
    return it == rigidbodies.end() ? nullptr : it->second.get();
  }
  // The body of a registered rigidbody, built now if it is pending (forces and velocities need it).
  BodyRec* Ready(const Rigidbody* rb) {
    BodyRec* rec = RecOf(rb);
    if (!rec) return nullptr;
    if (!rec->bt || rec->dirty || attachDirty) ApplyStructure();
    return rec->bt ? rec : nullptr;
  }
  bool QueryAccepts(const ColliderRec* c, int mask, QueryTriggerInteraction q) const {
    if (!c || !c->collider || !LayerMask::Contains(mask, c->layer)) return false;
    bool triggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && self->queriesHitTriggers);
    return triggers || !c->collider->isTrigger();
  }
  ColliderRec* LeafCollider(const btCollisionShape* shape) const {
    return shape ? static_cast<ColliderRec*>(shape->getUserPointer()) : nullptr;
  }
};

// Child pairs inside compound shapes: exact per-collider filtering (layers and ignored pairs).
static bool ChildPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<ColliderRec*>(s0->getUserPointer());
  auto* b = static_cast<ColliderRec*>(s1->getUserPointer());
  if (!a || !b || !a->body || !b->body) return true;
  return a->impl != b->impl || a->impl->ColliderPairAllowed(a, b);
}

bool PhysicsWorld::Impl::ColliderPairAllowed(const ColliderRec* a, const ColliderRec* b) const {
  if (a->body == b->body) return false;
  if (!LayersCollide(a->layer, b->layer)) return false;
  return !IsIgnored(a->id, b->id);
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  BodyRec* a = impl->RecOf(o0);
  BodyRec* b = impl->RecOf(o1);
  if (!a || !b) return false;  // query objects use their own callbacks
  if (a == b) return false;
  if (!a->hasRigidbody() && !b->hasRigidbody()) return false;
  if (a->trigger && b->trigger) return false;
  if (!a->trigger && !b->trigger && !a->isDynamic() && !b->isDynamic()) return false;
  if (a->colliders.empty() || b->colliders.empty()) return false;
  // Coarse layer test over the layers present in each body; exact per collider for single-collider
  // bodies (compound children are filtered again per pair of children).
  bool any = false;
  for (uint32_t bits = a->layerBits; bits && !any; bits &= bits - 1) {
    int layer = __builtin_ctz(bits);
    if (impl->matrix[layer] & b->layerBits) any = true;
  }
  if (!any) return false;
  // Joint-linked bodies that must not collide are excluded by the dispatcher.
  if (a->colliders.size() == 1 && b->colliders.size() == 1)
    return impl->ColliderPairAllowed(a->colliders[0], b->colliders[0]);
  return true;
}

// ---------------------------------------------------------------- records

BodyRec* PhysicsWorld::Impl::DesiredBody(ColliderRec* c, Rigidbody** owner, bool* loose) {
  Rigidbody* rb = nullptr;
  for (Node* n = c->collider->node(); n && !rb; n = n->parent()) {
    for (auto* candidate : n->GetComponents<Rigidbody>())
      if (rigidbodies.count(candidate)) {
        rb = candidate;
        break;
      }
  }
  *owner = rb;
  if (rb && !c->collider->isTrigger()) {
    *loose = false;
    return rigidbodies[rb].get();
  }
  *loose = true;
  return nullptr;
}

void PhysicsWorld::Impl::Detach(ColliderRec* c) {
  BodyRec* body = c->body;
  if (!body) return;
  std::erase(body->colliders, c);
  if (body->compound && c->shape && c->childIndex >= 0) {
    body->dirty = true;
  }
  c->body = nullptr;
  c->childIndex = -1;
  body->dirty = true;
  DeleteLooseIfEmpty(body);
}

void PhysicsWorld::Impl::DeleteLooseIfEmpty(BodyRec* body) {
  if (body->rb || !body->colliders.empty()) return;
  RemoveBody(body);
  std::erase_if(looseBodies, [body](const std::unique_ptr<BodyRec>& b) { return b.get() == body; });
  orderDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(BodyRec* body) {
  for (JointRec* j : std::vector<JointRec*>(body->joints)) DropConstraint(j);
  body->joints.clear();
  for (auto& [joint, rec] : joints) {
    if (rec->a == body) rec->a = nullptr, rec->dirty = true;
    if (rec->b == body) rec->b = nullptr, rec->dirty = true;
  }
  RemoveFromWorld(body);
  // Contacts of a removed body end silently, like those of a destroyed collider.
}

void PhysicsWorld::Impl::AttachColliders() {
  if (!attachDirty) return;
  attachDirty = false;
  for (auto& [collider, rec] : colliders) {
    Rigidbody* owner = nullptr;
    bool loose = false;
    BodyRec* desired = DesiredBody(rec.get(), &owner, &loose);
    bool wantTrigger = collider->isTrigger();
    if (!loose) {
      if (rec->body == desired) continue;
      Detach(rec.get());
      rec->body = desired;
      rec->owner = owner;
      desired->colliders.push_back(rec.get());
      desired->dirty = true;
    } else {
      BodyRec* current = rec->body;
      bool fits = current && !current->rb && current->trigger == wantTrigger && current->owner == owner &&
                  current->node == collider->node();
      if (fits) continue;
      Detach(rec.get());
      auto body = std::make_unique<BodyRec>();
      body->node = collider->node();
      body->trigger = wantTrigger;
      body->owner = owner;
      body->colliders.push_back(rec.get());
      rec->body = body.get();
      rec->owner = owner;
      looseBodies.push_back(std::move(body));
      orderDirty = true;
    }
  }
}

bool PhysicsWorld::Impl::BuildShape(ColliderRec* c, const glm::vec3& scale) {
  ColliderShape s = c->collider->Shape();
  c->triangles.reset();
  c->triangleMesh = false;
  std::unique_ptr<btCollisionShape> shape;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      glm::vec3 half = glm::max(glm::abs(s.size) * scale * 0.5f, glm::vec3(1e-4f));
      shape = std::make_unique<btBoxShape>(ToBt(half));
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r = std::max(1e-4f, std::abs(s.radius) * std::max({scale.x, scale.y, scale.z}));
      shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(s.direction, 0, 2);
      float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
      float r = std::max(1e-4f, std::abs(s.radius) * across);
      float h = std::max(std::abs(s.height) * scale[axis], 2.0f * r);
      float cyl = std::max(0.0f, h - 2.0f * r);
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
      else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!s.mesh || s.mesh->vertices.empty()) {
        Log::Warning("MeshCollider on \"" + c->collider->node()->name + "\" has no mesh; it collides with nothing");
        break;
      }
      bool dynamicOwner = c->owner && !c->owner->isKinematic() && !c->collider->isTrigger();
      bool convex = s.convex || dynamicOwner;
      if (!s.convex && dynamicOwner)
        Log::Warning("MeshCollider on \"" + c->collider->node()->name +
                     "\": a non-convex mesh on a dynamic body is used as its convex hull");
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const auto& v : s.mesh->vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        shape = std::move(hull);
      } else {
        if (s.mesh->indices.size() < 3) break;
        c->triangles = std::make_unique<btTriangleMesh>();
        const auto& vs = s.mesh->vertices;
        for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3) {
          uint32_t i0 = s.mesh->indices[i], i1 = s.mesh->indices[i + 1], i2 = s.mesh->indices[i + 2];
          if (i0 >= vs.size() || i1 >= vs.size() || i2 >= vs.size()) continue;
          c->triangles->addTriangle(ToBt(vs[i0] * scale), ToBt(vs[i1] * scale), ToBt(vs[i2] * scale));
        }
        if (c->triangles->getNumTriangles() == 0) break;
        shape = std::make_unique<btBvhTriangleMeshShape>(c->triangles.get(), true);
        c->triangleMesh = true;
      }
      break;
    }
  }
  c->shape = std::move(shape);
  if (c->shape) c->shape->setUserPointer(c);
  c->builtScale = scale;
  c->shapeDirty = false;
  return c->shape != nullptr;
}

btTransform PhysicsWorld::Impl::ChildTransform(BodyRec* body, ColliderRec* c) const {
  Node* cn = c->collider->node();
  glm::vec3 centerWorld = cn->TransformPoint(c->collider->center());
  glm::quat rotWorld = cn->rotation();
  glm::quat bodyRot = body->node->rotation();
  glm::vec3 bodyOrigin = body->node->position() + bodyRot * body->comLocal;
  glm::quat inv = glm::inverse(bodyRot);
  return ToBt(inv * (centerWorld - bodyOrigin), inv * rotWorld);
}

void PhysicsWorld::Impl::ComputeCenterOfMass(BodyRec* body) {
  body->comLocal = glm::vec3(0.0f);
  if (!body->isDynamic()) return;
  glm::quat inv = glm::inverse(body->node->rotation());
  if (!body->rb->_automaticCenterOfMass) {
    body->comLocal = body->rb->_centerOfMass * AbsScale(body->node);
    return;
  }
  float total = 0.0f;
  glm::vec3 sum(0.0f);
  for (ColliderRec* c : body->colliders) {
    Node* cn = c->collider->node();
    ColliderShape s = c->collider->Shape();
    float v = Volume(s, AbsScale(cn));
    glm::vec3 centerWorld = cn->TransformPoint(s.kind == ColliderShape::Kind::Mesh && s.mesh
                                                   ? c->collider->center() + s.mesh->bounds().center
                                                   : c->collider->center());
    sum += v * (inv * (centerWorld - body->node->position()));
    total += v;
  }
  if (total > 0.0f) body->comLocal = sum / total;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec* body) {
  if (body->bt && body->inWorld) world->removeRigidBody(body->bt.get());
  body->inWorld = false;
}

void PhysicsWorld::Impl::AddToWorld(BodyRec* body) {
  if (!body->bt || body->inWorld) return;
  world->addRigidBody(body->bt.get(), 1, -1);
  body->inWorld = true;
  body->filterDirty = false;
}

void PhysicsWorld::Impl::ApplyProps(BodyRec* body) {
  btRigidBody* bt = body->bt.get();
  body->propsDirty = false;
  if (!body->isDynamic()) return;
  Rigidbody* rb = body->rb;
  btVector3 inertia(1, 1, 1);
  float mass = std::max(rb->_mass, 1e-4f);
  if (body->compound && body->compound->getNumChildShapes() > 0)
    body->compound->calculateLocalInertia(mass, inertia);
  else
    inertia = btVector3(1, 1, 1) * mass;
  bt->setMassProps(mass, inertia);
  bt->updateInertiaTensor();
  int f = rb->_constraints;
  bt->setLinearFactor(btVector3((f & FreezePositionX) ? 0 : 1, (f & FreezePositionY) ? 0 : 1, (f & FreezePositionZ) ? 0 : 1));
  bt->setAngularFactor(btVector3((f & FreezeRotationX) ? 0 : 1, (f & FreezeRotationY) ? 0 : 1, (f & FreezeRotationZ) ? 0 : 1));
  bt->setDamping(0, 0);  // drag is applied before each tick with the engine's formula
  if (rb->_useGravity) {
    bt->setFlags(bt->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(ToBt(gravity));
  } else {
    bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(btVector3(0, 0, 0));
  }
  // Continuous collision for fast small bodies (arrows): the swept sphere stays inside the shape.
  btVector3 lo, hi;
  if (body->compound && body->compound->getNumChildShapes() > 0) {
    body->compound->getAabb(btTransform::getIdentity(), lo, hi);
    float smallest = (hi - lo).minAxis() == 0 ? (hi - lo).x() : (hi - lo).minAxis() == 1 ? (hi - lo).y() : (hi - lo).z();
    bt->setCcdMotionThreshold(std::max(0.01f, smallest * 0.5f));
    bt->setCcdSweptSphereRadius(std::max(0.005f, smallest * 0.2f));
  }
  bt->activate(true);
}

void PhysicsWorld::Impl::Rebuild(BodyRec* body) {
  body->dirty = false;
  body->filterDirty = false;
  bool hadBody = body->bt != nullptr;
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  if (hadBody) {
    linear = body->bt->getLinearVelocity();
    angular = body->bt->getAngularVelocity();
  } else if (body->rb) {
    linear = ToBt(body->rb->_velocity);
    angular = ToBt(body->rb->_angularVelocity);
  }
  RemoveFromWorld(body);

  body->scale = AbsScale(body->node);
  body->version = body->node->transformVersion();
  ComputeCenterOfMass(body);
  auto compound = std::make_unique<btCompoundShape>(true, int(body->colliders.size()));
  body->layerBits = 0;
  int index = 0;
  for (ColliderRec* c : body->colliders) {
    glm::vec3 scale = AbsScale(c->collider->node());
    if (c->shapeDirty || !c->shape || glm::any(glm::notEqual(scale, c->builtScale))) BuildShape(c, scale);
    c->layer = c->collider->node()->layer();
    c->nodeVersion = c->collider->node()->transformVersion();
    body->layerBits |= 1u << c->layer;
    if (!c->shape) {
      c->childIndex = -1;
      continue;
    }
    compound->addChildShape(ChildTransform(body, c), c->shape.get());
    c->childIndex = index++;
  }
  if (!body->bt) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
    body->bt = std::make_unique<btRigidBody>(info);
    body->bt->setUserPointer(body);
  } else {
    body->bt->setCollisionShape(compound.get());
  }
  body->compound = std::move(compound);  // the old compound goes only after Bullet let go of it
  btRigidBody* bt = body->bt.get();

  // Friction and bounce of the body: its first collider's (Bullet combines per body).
  if (!body->colliders.empty()) {
    bt->setFriction(body->colliders[0]->collider->friction());
    bt->setRestitution(body->colliders[0]->collider->bounciness());
  }
  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (body->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (body->isDynamic()) {
    bt->setCollisionFlags(flags);
    ApplyProps(body);
    bt->forceActivationState(ACTIVE_TAG);
  } else {
    bt->setMassProps(0, btVector3(0, 0, 0));
    bt->updateInertiaTensor();
    bt->setCollisionFlags(flags | (body->isKinematic() ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                       : btCollisionObject::CF_STATIC_OBJECT));
    bt->forceActivationState(body->isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    linear = angular = btVector3(0, 0, 0);
  }
  btTransform t = body->FrameFromNode();
  bt->setWorldTransform(t);
  bt->setInterpolationWorldTransform(t);
  body->kinPos = body->node->position();
  body->kinRot = body->node->rotation();
  body->kinTime = engine.time().time;
  body->kinVel = body->kinAngVel = glm::vec3(0.0f);
  body->kinPredicted = 0;
  bt->setLinearVelocity(linear);
  bt->setAngularVelocity(angular);
  bt->setInterpolationLinearVelocity(linear);
  bt->setInterpolationAngularVelocity(angular);
  AddToWorld(body);
  for (JointRec* j : body->joints) j->dirty = true;
}

void PhysicsWorld::Impl::UpdateOrder() {
  if (!orderDirty) return;
  orderDirty = false;
  ordered.clear();
  for (auto& [rb, rec] : rigidbodies) ordered.push_back(rec.get());
  for (auto& rec : looseBodies) ordered.push_back(rec.get());
  for (BodyRec* b : ordered) {
    b->depth = 0;
    for (Node* n = b->node->parent(); n; n = n->parent()) ++b->depth;
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](BodyRec* a, BodyRec* b) { return a->depth < b->depth; });
}

void PhysicsWorld::Impl::DropConstraint(JointRec* j) {
  if (j->constraint) {
    world->removeConstraint(j->constraint.get());
    j->constraint.reset();
  }
  if (j->a) std::erase(j->a->joints, j);
  if (j->b) std::erase(j->b->joints, j);
  j->dirty = true;
}

void PhysicsWorld::Impl::BuildJoint(JointRec* j) {
  Joint* joint = j->joint;
  DropConstraint(j);
  j->dirty = false;
  j->a = j->b = nullptr;
  j->spring = dynamic_cast<SpringJoint*>(joint) != nullptr;
  Rigidbody* own = joint->body();
  BodyRec* a = own ? RecOf(own) : nullptr;
  if (!a || !a->bt) return;
  Rigidbody* other = joint->connectedBody();
  BodyRec* b = nullptr;
  if (other) {
    b = RecOf(other);
    if (!b || !b->bt || b == a) return;  // the connected body is not in the world (yet)
  }
  j->a = a;
  j->b = b;
  a->joints.push_back(j);
  if (b) b->joints.push_back(j);

  Node* na = a->node;
  glm::vec3 anchorWorld = joint->node()->TransformPoint(joint->anchor());
  if (joint->autoConfigureConnectedAnchor()) {
    joint->_connectedAnchor = b ? b->node->InverseTransformPoint(anchorWorld) : anchorWorld;
  }
  if (j->spring) return;  // springs act as forces before each tick

  glm::vec3 connectedWorld = b ? b->node->TransformPoint(joint->connectedAnchor()) : joint->connectedAnchor();
  btTransform ta = a->bt->getWorldTransform();
  btTransform tb = b ? b->bt->getWorldTransform() : btTransform::getIdentity();

  // Joint frame: x = axis, y = swing axis (orthogonalised), z = x cross y, in world space from the own node.
  glm::quat nodeRot = joint->node()->rotation();
  glm::vec3 x = glm::length(joint->axis()) > 1e-6f ? glm::normalize(nodeRot * joint->axis()) : nodeRot * glm::vec3(1, 0, 0);
  glm::vec3 swing(0, 1, 0);
  if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) swing = cj->swingAxis();
  glm::vec3 y = nodeRot * swing;
  y = y - x * glm::dot(x, y);
  if (glm::length(y) < 1e-4f) {
    y = glm::cross(x, glm::vec3(0, 0, 1));
    if (glm::length(y) < 1e-4f) y = glm::cross(x, glm::vec3(0, 1, 0));
  }
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  btMatrix3x3 basisWorld(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

  auto frameIn = [](const btTransform& body, const btMatrix3x3& basis, const glm::vec3& point) {
    btTransform inv = body.inverse();
    return btTransform(inv.getBasis() * basis, inv * ToBt(point));
  };
  btTransform frameA = frameIn(ta, basisWorld, anchorWorld);
  btTransform frameB = frameIn(tb, basisWorld, connectedWorld);
  btRigidBody& fixed = btTypedConstraint::getFixedBody();
  btRigidBody& rbB = b ? *b->bt : fixed;

  std::unique_ptr<btTypedConstraint> c;
  if (dynamic_cast<FixedJoint*>(joint)) {
    c = std::make_unique<btFixedConstraint>(*a->bt, rbB, frameA, frameB);
  } else if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
    // Bullet's hinge turns about the frame's z: rotate the frame so that z is the joint axis.
    btMatrix3x3 hingeBasis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    auto h = std::make_unique<btHingeConstraint>(*a->bt, rbB, frameIn(ta, hingeBasis, anchorWorld),
                                                 frameIn(tb, hingeBasis, connectedWorld));
    if (hinge->useLimits())
      h->setLimit(glm::radians(hinge->limits().min), glm::radians(hinge->limits().max));
    if (hinge->useMotor())
      h->enableAngularMotor(true, glm::radians(hinge->motor().targetVelocity), hinge->motor().force * stepDt);
    c = std::move(h);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) {
    if (cj->isFree()) {
      c = std::make_unique<btPoint2PointConstraint>(*a->bt, rbB, frameA.getOrigin(), frameB.getOrigin());
    } else {
      // Asymmetric twist: centre the frame of A between the two twist limits.
      float mid = glm::radians(0.5f * (cj->lowTwistLimit() + cj->highTwistLimit()));
      float span = glm::radians(0.5f * std::abs(cj->highTwistLimit() - cj->lowTwistLimit()));
      btMatrix3x3 twist(btQuaternion(btVector3(1, 0, 0), mid));
      btTransform frameA2(frameA.getBasis() * twist, frameA.getOrigin());
      auto ct = std::make_unique<btConeTwistConstraint>(*a->bt, rbB, frameA2, frameB);
      ct->setLimit(glm::radians(std::clamp(cj->swing2Limit(), 1.0f, 179.0f)),
                   glm::radians(std::clamp(cj->swing1Limit(), 1.0f, 179.0f)), std::max(span, glm::radians(1.0f)),
                   cj->softness(), 0.3f, 1.0f);
      c = std::move(ct);
    }
  } else {
    c = std::make_unique<btPoint2PointConstraint>(*a->bt, rbB, frameA.getOrigin(), frameB.getOrigin());
  }
  if (joint->breakForce() < Joint::Infinity) c->setBreakingImpulseThreshold(joint->breakForce() * stepDt);
  c->setJointFeedback(&j->feedback);
  c->enableFeedback(true);
  world->addConstraint(c.get(), !joint->enableCollision());
  j->constraint = std::move(c);
  a->bt->activate(true);
  if (b) b->bt->activate(true);
}

void PhysicsWorld::Impl::ApplyStructure() {
  AttachColliders();
  for (auto& [rb, rec] : rigidbodies)
    if (rec->dirty) Rebuild(rec.get());
  for (auto& rec : looseBodies)
    if (rec->dirty) Rebuild(rec.get());
  for (auto& [rb, rec] : rigidbodies)
    if (rec->propsDirty && rec->bt) ApplyProps(rec.get());
  UpdateOrder();
  bool any = false;
  for (auto& [joint, rec] : joints) any |= rec->dirty;
  if (any) {
    for (auto& [joint, rec] : joints)
      if (rec->dirty) BuildJoint(rec.get());
  }
}

void PhysicsWorld::Impl::SyncPoses(bool forStep) {
  for (BodyRec* body : ordered) {
    if (!body->bt) continue;
    // Layers are read from the nodes every step.
    uint32_t bits = 0;
    bool childMoved = false;
    for (ColliderRec* c : body->colliders) {
      Node* cn = c->collider->node();
      if (cn->layer() != c->layer) {
        c->layer = cn->layer();
        body->filterDirty = true;
      }
      bits |= 1u << c->layer;
      if (cn != body->node && cn->transformVersion() != c->nodeVersion) childMoved = true;
    }
    body->layerBits = bits;
    uint64_t version = body->node->transformVersion();
    bool moved = version != body->version;
    if (moved || childMoved) {
      glm::vec3 scale = AbsScale(body->node);
      bool rescaled = glm::any(glm::greaterThan(glm::abs(scale - body->scale), glm::vec3(1e-5f)));
      for (ColliderRec* c : body->colliders) {
        glm::vec3 cs = AbsScale(c->collider->node());
        if (glm::any(glm::greaterThan(glm::abs(cs - c->builtScale), glm::vec3(1e-5f)))) rescaled = true;
      }
      if (rescaled) {
        for (ColliderRec* c : body->colliders) c->shapeDirty = true;
        Rebuild(body);
        continue;
      }
      if (childMoved && body->compound) {
        for (ColliderRec* c : body->colliders) {
          if (c->childIndex < 0) continue;
          body->compound->updateChildTransform(c->childIndex, ChildTransform(body, c), false);
          c->nodeVersion = c->collider->node()->transformVersion();
        }
        body->compound->recalculateLocalAabb();
      }
    }
    if (body->filterDirty && body->inWorld) {
      RemoveFromWorld(body);
      AddToWorld(body);
    }
    if (moved && body->isStatic()) {
      // A static collider that moves becomes a kinematic body so that it pushes and carries.
      body->promoted = true;
      Rebuild(body);
      continue;
    }
    btRigidBody* bt = body->bt.get();
    if (body->isKinematic()) {
      // Queries between steps see the node's pose; the step measures the motion since the last step.
      if (forStep) {
        SyncKinematic(body, moved);
        body->version = version;
      } else if (moved) {
        bt->setWorldTransform(body->FrameFromNode());
      }
      if (body->inWorld && (moved || forStep)) world->updateSingleAabb(bt);
      continue;
    }
    if (!moved) continue;
    body->version = version;
    btTransform t = body->FrameFromNode();
    bt->setWorldTransform(t);
    bt->setInterpolationWorldTransform(t);
    bt->activate(true);
    if (body->inWorld) world->updateSingleAabb(bt);
  }
}

void PhysicsWorld::Impl::SyncKinematic(BodyRec* body, bool moved) {
  btRigidBody* bt = body->bt.get();
  double now = engine.time().time;  // game time of this frame
  glm::vec3 p = body->node->position();
  glm::quat q = body->node->rotation();
  btTransform t = body->FrameFromNode();
  if (moved) {
    double elapsed = (body->stepDriven || now <= body->kinTime || body->kinTime < 0) ? stepDt : now - body->kinTime;
    elapsed = std::max(elapsed, double(stepDt) * 0.5);
    body->kinVel = (p - body->kinPos) / float(elapsed);
    glm::quat dq = q * glm::inverse(body->kinRot);
    if (dq.w < 0) dq = -dq;
    float angle = 2.0f * std::acos(std::clamp(dq.w, -1.0f, 1.0f));
    glm::vec3 axis(dq.x, dq.y, dq.z);
    body->kinAngVel = glm::length(axis) > 1e-7f ? glm::normalize(axis) * (angle / float(elapsed)) : glm::vec3(0.0f);
    if (glm::length(body->kinVel) > kTeleportSpeed || glm::length(body->kinAngVel) > kTeleportAngularSpeed)
      body->kinVel = body->kinAngVel = glm::vec3(0.0f);  // a jump, not a motion
    body->kinPos = p;
    body->kinRot = q;
    body->kinTime = now;
    body->kinPredicted = 0;
  } else if (now > body->kinTime || body->stepDriven) {
    body->kinVel = body->kinAngVel = glm::vec3(0.0f);  // the node stopped
    body->kinTime = now;
    body->kinPredicted = 0;
  } else if (glm::length(body->kinVel) > 0.0f || glm::length(body->kinAngVel) > 0.0f) {
    // Another step in the same frame: the node moves only once per frame, so run ahead of it.
    ++body->kinPredicted;
    btTransform ahead;
    btTransformUtil::integrateTransform(t, ToBt(body->kinVel), ToBt(body->kinAngVel), stepDt * float(body->kinPredicted),
                                        ahead);
    t = ahead;
  }
  body->stepDriven = false;
  // Bullet derives the kinematic velocity from the interpolation pose at the tick.
  btTransform before;
  btTransformUtil::integrateTransform(t, ToBt(-body->kinVel), ToBt(-body->kinAngVel), stepDt, before);
  bt->setWorldTransform(t);
  bt->setInterpolationWorldTransform(before);
}

std::vector<BodyRec*> PhysicsWorld::Impl::AllBodies() {
  UpdateOrder();
  return ordered;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Impl::PreTick(float dt) {
  for (BodyRec* body : ordered) {
    if (!body->bt || !body->isDynamic()) continue;
    btRigidBody* bt = body->bt.get();
    body->preVelocity = ToGlm(bt->getLinearVelocity());
    if (!bt->isActive()) continue;
    Rigidbody* rb = body->rb;
    if (rb->_drag > 0) bt->setLinearVelocity(bt->getLinearVelocity() * std::max(0.0f, 1.0f - rb->_drag * dt));
    if (rb->_angularDrag > 0)
      bt->setAngularVelocity(bt->getAngularVelocity() * std::max(0.0f, 1.0f - rb->_angularDrag * dt));
  }
  // Springs: a force along the anchors' line outside [minDistance, maxDistance].
  for (auto& [joint, j] : joints) {
    if (!j->spring || !j->a || !j->a->bt) continue;
    auto* sj = static_cast<SpringJoint*>(joint);
    glm::vec3 pa = joint->node()->TransformPoint(joint->anchor());
    glm::vec3 pb = j->b ? j->b->node->TransformPoint(joint->connectedAnchor()) : joint->connectedAnchor();
    glm::vec3 d = pb - pa;
    float len = glm::length(d);
    float excess = 0.0f;
    if (len > sj->maxDistance() + sj->tolerance()) excess = len - sj->maxDistance();
    else if (len < sj->minDistance() - sj->tolerance()) excess = len - sj->minDistance();
    if (excess == 0.0f || len < 1e-6f) {
      j->joint->_currentForce = glm::vec3(0.0f);
      continue;
    }
    glm::vec3 dir = d / len;
    auto pointVel = [](BodyRec* r, const glm::vec3& p) {
      if (!r || !r->bt) return glm::vec3(0.0f);
      btVector3 rel = ToBt(p) - r->bt->getCenterOfMassPosition();
      return ToGlm(r->bt->getVelocityInLocalPoint(rel));
    };
    float closing = glm::dot(pointVel(j->b, pb) - pointVel(j->a, pa), dir);
    glm::vec3 force = dir * (sj->spring() * excess + sj->damper() * closing);
    j->joint->_currentForce = force;
    if (j->a->isDynamic()) {
      j->a->bt->applyForce(ToBt(force), ToBt(pa) - j->a->bt->getCenterOfMassPosition());
      j->a->bt->activate(true);
    }
    if (j->b && j->b->isDynamic()) {
      j->b->bt->applyForce(ToBt(-force), ToBt(pb) - j->b->bt->getCenterOfMassPosition());
      j->b->bt->activate(true);
    }
  }
}

void PhysicsWorld::Impl::PostTick() {
  int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    BodyRec* b0 = RecOf(m->getBody0());
    BodyRec* b1 = RecOf(m->getBody1());
    if (!b0 || !b1) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kContactSlop) continue;
      ColliderRec* c0 = b0->ColliderAt(pt.m_index0);
      ColliderRec* c1 = b1->ColliderAt(pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!ColliderPairAllowed(c0, c1)) continue;
      bool swap = c0->id > c1->id;
      ColliderRec* ca = swap ? c1 : c0;
      ColliderRec* cb = swap ? c0 : c1;
      BodyRec* ba = swap ? b1 : b0;
      BodyRec* bb = swap ? b0 : b1;
      PairKey key{ca->id, cb->id};
      auto [it, fresh] = stepContacts.try_emplace(key);
      PairContact& pc = it->second;
      if (fresh) {
        pc.a = ca->collider;
        pc.b = cb->collider;
        pc.rbA = ca->owner;
        pc.rbB = cb->owner;
        pc.trigger = ca->collider->isTrigger() || cb->collider->isTrigger();
        auto vel = [](BodyRec* r) { return r->isDynamic() ? r->preVelocity : (r->bt ? ToGlm(r->bt->getLinearVelocity()) : glm::vec3(0.0f)); };
        pc.relativeVelocity = vel(bb) - vel(ba);
      }
      // Bullet's normal points from body 1 toward body 0.
      glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
      if (swap) normal = -normal;  // now from b toward a
      if (pc.points.size() < 8) {
        ContactPoint cp;
        cp.point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        cp.normal = normal;
        cp.separation = pt.getDistance();
        cp.thisCollider = pc.a;
        cp.otherCollider = pc.b;
        pc.points.push_back(cp);
      }
      pc.impulse += normal * float(pt.getAppliedImpulse());
    }
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodyRec* body : ordered) {
    if (!body->bt || !body->isDynamic() || !body->bt->isActive()) continue;
    btRigidBody* bt = body->bt.get();
    float maxW = body->rb->_maxAngularVelocity;
    btVector3 w = bt->getAngularVelocity();
    if (maxW >= 0 && w.length() > maxW) bt->setAngularVelocity(w * (maxW / w.length()));
    const btTransform& t = bt->getWorldTransform();
    glm::quat q = glm::normalize(ToGlm(t.getRotation()));
    glm::vec3 p = ToGlm(t.getOrigin()) - q * body->comLocal;
    body->node->SetPositionAndRotation(p, q);
  }
  // Versions after every write: writing a parent moves its children.
  for (BodyRec* body : ordered) {
    body->version = body->node->transformVersion();
    for (ColliderRec* c : body->colliders) c->nodeVersion = c->collider->node()->transformVersion();
  }
}

void PhysicsWorld::Impl::CheckJoints() {
  std::vector<std::pair<Joint*, float>> broken;
  for (auto& [joint, j] : joints) {
    if (!j->constraint) continue;
    glm::vec3 force = ToGlm(j->feedback.m_appliedForceBodyA);
    glm::vec3 torque = ToGlm(j->feedback.m_appliedTorqueBodyA);
    joint->_currentForce = force;
    joint->_currentTorque = torque;
    bool snapped = !j->constraint->isEnabled();
    if (!snapped && joint->breakTorque() < Joint::Infinity && glm::length(torque) > joint->breakTorque()) snapped = true;
    if (!snapped && joint->breakForce() < Joint::Infinity && glm::length(force) > joint->breakForce()) snapped = true;
    if (snapped) broken.push_back({joint, glm::length(force)});
  }
  for (auto& [joint, force] : broken) {
    auto it = joints.find(joint);
    if (it == joints.end()) continue;
    DropConstraint(it->second.get());
    it->second->dirty = false;
    joint->_broken = true;
  }
  for (auto& [joint, force] : broken) {
    Ref<Joint> ref(joint);
    joint->OnBreak.Raise(force);
    if (ref) Destroy(joint);
  }
}

namespace {

template <class F>
void Deliver(Node* node, F&& call) {
  if (!node || !node->IsAlive() || !node->activeInHierarchy()) return;
  for (Component* c : node->components()) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || !b->IsAlive()) continue;
    try {
      call(b);
    } catch (const std::exception& e) {
      Log::Error(std::string("Contact callback on \"") + node->name + "\" failed: " + e.what());
    }
  }
}

Collision MakeCollision(const PairContact& pc, bool forA) {
  Collision col;
  col.thisCollider = forA ? pc.a : pc.b;
  col.collider = forA ? pc.b : pc.a;
  col.rigidbody = forA ? pc.rbB : pc.rbA;
  col.relativeVelocity = forA ? pc.relativeVelocity : -pc.relativeVelocity;
  col.impulse = forA ? pc.impulse : -pc.impulse;
  col.contacts.reserve(pc.points.size());
  for (const ContactPoint& p : pc.points) {
    ContactPoint cp = p;
    if (!forA) {
      cp.normal = -p.normal;
      cp.thisCollider = pc.b;
      cp.otherCollider = pc.a;
    }
    col.contacts.push_back(cp);
  }
  return col;
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  struct PairEvent {
    const PairContact* pair;
    bool enter;
  };
  std::vector<PairEvent> events;
  for (auto& [key, pc] : stepContacts)
    if (!previousContacts.count(key)) events.push_back({&pc, true});
  for (auto& [key, pc] : previousContacts)
    if (!stepContacts.count(key)) events.push_back({&pc, false});
  // Keep the pairs alive while callbacks run (they may start another step through nothing, but may
  // query and change the world).
  std::map<PairKey, PairContact> current = std::move(stepContacts);
  std::map<PairKey, PairContact> previous = std::move(previousContacts);
  stepContacts.clear();
  for (auto& e : events) {
    const PairContact& pc = *e.pair;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? pc.a.Get() : pc.b.Get();
      Collider* other = side == 0 ? pc.b.Get() : pc.a.Get();
      if (!self || !other) continue;
      Node* own = self->node();
      Rigidbody* rb = side == 0 ? pc.rbA.Get() : pc.rbB.Get();
      Node* rbNode = rb && rb->node() != own ? rb->node() : nullptr;
      if (pc.trigger) {
        Ref<Collider> otherRef(other);
        auto call = [&](Behaviour* b) {
          if (!otherRef) return;
          if (e.enter) b->OnTriggerEnter(otherRef.Get());
          else b->OnTriggerExit(otherRef.Get());
        };
        Deliver(own, call);
        Deliver(rbNode, call);
      } else {
        Collision col = MakeCollision(pc, side == 0);
        if (!e.enter) col.contacts.clear(), col.relativeVelocity = glm::vec3(0.0f), col.impulse = glm::vec3(0.0f);
        auto call = [&](Behaviour* b) {
          if (e.enter) b->OnCollisionEnter(col);
          else b->OnCollisionExit(col);
        };
        Deliver(own, call);
        Deliver(rbNode, call);
      }
    }
  }
  previousContacts = std::move(current);
  // Pairs whose colliders are gone end silently.
  std::erase_if(previousContacts, [](const auto& kv) { return !kv.second.a || !kv.second.b; });
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld* PhysicsWorld::TryCurrent() {
  Engine* e = Engine::TryCurrent();
  return e ? e->TryService<PhysicsWorld>() : nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<Impl>(engine, this)) {
  Impl& w = *_impl;
  w.config = std::make_unique<btDefaultCollisionConfiguration>();
  w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
  w.broadphase = std::make_unique<btDbvtBroadphase>();
  w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                      w.config.get());
  // Chains of light links under heavy loads (ropes, ragdolls) need more solver passes than the default.
  w.world->getSolverInfo().m_numIterations = 20;
  w.filter.impl = &w;
  w.world->getPairCache()->setOverlapFilterCallback(&w.filter);
  gCompoundChildShapePairCallback = &ChildPairCallback;
  const ProjectSettings& settings = engine.settings();
  w.matrix = settings.layerCollisionMatrix;
  w.gravity = settings.gravity;
  w.world->setGravity(ToBt(w.gravity));
  w.world->setInternalTickCallback(
      [](btDynamicsWorld* world, btScalar dt) { static_cast<Impl*>(world->getWorldUserInfo())->PreTick(float(dt)); },
      &w, true);
  w.world->setInternalTickCallback(
      [](btDynamicsWorld* world, btScalar) { static_cast<Impl*>(world->getWorldUserInfo())->PostTick(); }, &w, false);
  w.phaseId = engine.AddPhaseCallback(FramePhase::FixedStep, 0, [this] { Step(Time::fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
  Impl& w = *_impl;
  w.engine.RemovePhaseCallback(w.phaseId);
  for (auto& [joint, j] : w.joints) {
    if (j->constraint) w.world->removeConstraint(j->constraint.get());
    joint->_slot = nullptr;
  }
  for (auto& [rb, rec] : w.rigidbodies) {
    w.RemoveFromWorld(rec.get());
    rb->_slot = nullptr;
  }
  for (auto& rec : w.looseBodies) w.RemoveFromWorld(rec.get());
  for (auto& [c, rec] : w.colliders) c->_slot = nullptr;
}

void PhysicsWorld::Step(float dt) {
  Impl& w = *_impl;
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  w.stepDt = dt;
  w.ApplyStructure();
  w.SyncPoses(true);
  for (auto& [joint, j] : w.joints)
    if (j->constraint && joint->breakForce() < Joint::Infinity) j->constraint->setBreakingImpulseThreshold(joint->breakForce() * dt);
  w.locked = true;
  w.stepContacts.clear();
  w.world->stepSimulation(dt, 0, dt);
  w.locked = false;
  ++w.steps;
  w.WriteBack();
  w.CheckJoints();
  w.Dispatch();
}

bool PhysicsWorld::locked() const { return _impl->locked; }
uint64_t PhysicsWorld::stepCount() const { return _impl->steps; }
int PhysicsWorld::bodyCount() const { return int(_impl->rigidbodies.size() + _impl->looseBodies.size()); }

glm::vec3 PhysicsWorld::gravity() const { return _impl->gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& g) {
  _impl->gravity = g;
  _impl->world->setGravity(ToBt(g));
  for (auto& [rb, rec] : _impl->rigidbodies)
    if (rec->bt && rb->useGravity()) {
      rec->bt->setGravity(ToBt(g));
      rec->bt->activate(true);
    }
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return layer >= 0 && layer < 32 ? _impl->matrix[layer] : 0u;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  Impl& w = *_impl;
  if (collide) {
    w.matrix[a] |= 1u << b;
    w.matrix[b] |= 1u << a;
  } else {
    w.matrix[a] &= ~(1u << b);
    w.matrix[b] &= ~(1u << a);
  }
  for (BodyRec* body : w.AllBodies()) body->filterDirty = true;
}

void PhysicsWorld::Register(Collider* collider) {
  Impl& w = *_impl;
  if (w.colliders.count(collider)) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->impl = &w;
  rec->collider = collider;
  rec->id = collider->InstanceId();
  rec->layer = collider->node()->layer();
  collider->_slot = rec.get();
  w.colliders[collider] = std::move(rec);
  w.attachDirty = true;
}

void PhysicsWorld::Unregister(Collider* collider) {
  Impl& w = *_impl;
  auto it = w.colliders.find(collider);
  if (it == w.colliders.end()) return;
  w.Detach(it->second.get());
  collider->_slot = nullptr;
  // The shape may still be referenced by the body's compound until its rebuild: rebuild now.
  for (auto& [rb, rec] : w.rigidbodies)
    if (rec->dirty && rec->bt) w.Rebuild(rec.get());
  w.colliders.erase(it);
  w.attachDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* collider) {
  Impl& w = *_impl;
  auto it = w.colliders.find(collider);
  if (it == w.colliders.end()) return;
  it->second->shapeDirty = true;
  if (it->second->body) it->second->body->dirty = true;
  w.attachDirty = true;  // the trigger flag decides which record it belongs to
}

void PhysicsWorld::Register(Rigidbody* body) {
  Impl& w = *_impl;
  if (w.rigidbodies.count(body)) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = body;
  rec->node = body->node();
  body->_slot = rec.get();
  w.rigidbodies[body] = std::move(rec);
  w.attachDirty = true;
  w.orderDirty = true;
  for (auto& [joint, j] : w.joints) j->dirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* body) {
  Impl& w = *_impl;
  auto it = w.rigidbodies.find(body);
  if (it == w.rigidbodies.end()) return;
  BodyRec* rec = it->second.get();
  if (rec->bt) {
    body->_velocity = ToGlm(rec->bt->getLinearVelocity());
    body->_angularVelocity = ToGlm(rec->bt->getAngularVelocity());
  }
  w.RemoveBody(rec);
  // Its colliders become static (or join a body above) at the next sync; until then they are loose.
  for (ColliderRec* c : std::vector<ColliderRec*>(rec->colliders)) {
    c->body = nullptr;
    c->childIndex = -1;
  }
  for (auto& [c, crec] : w.colliders)
    if (crec->owner == body) crec->owner = nullptr;
  for (auto& loose : w.looseBodies)
    if (loose->owner == body) loose->owner = nullptr, loose->dirty = true;
  body->_slot = nullptr;
  w.rigidbodies.erase(it);
  w.attachDirty = true;
  w.orderDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* body, bool reshape) {
  Impl& w = *_impl;
  BodyRec* rec = w.RecOf(body);
  if (!rec) return;
  if (reshape || !rec->bt) rec->dirty = true;
  else if (rec->bt && rec->isDynamic() != (rec->bt->getInvMass() > 0)) rec->dirty = true;
  else rec->propsDirty = true;
  // Meshes on the body depend on it being dynamic (convex or not).
  for (ColliderRec* c : rec->colliders)
    if (c->collider->Shape().kind == ColliderShape::Kind::Mesh) c->shapeDirty = true, rec->dirty = true;
}

void PhysicsWorld::Register(Joint* joint) {
  Impl& w = *_impl;
  if (w.joints.count(joint)) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = joint;
  joint->_slot = rec.get();
  w.joints[joint] = std::move(rec);
}

void PhysicsWorld::Unregister(Joint* joint) {
  Impl& w = *_impl;
  auto it = w.joints.find(joint);
  if (it == w.joints.end()) return;
  w.DropConstraint(it->second.get());
  joint->_slot = nullptr;
  w.joints.erase(it);
}

void PhysicsWorld::MovedByStep(Rigidbody* body) {
  if (BodyRec* rec = _impl->RecOf(body)) rec->stepDriven = true;
}

void PhysicsWorld::JointChanged(Joint* joint) {
  auto it = _impl->joints.find(joint);
  if (it != _impl->joints.end()) it->second->dirty = true;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  Impl& w = *_impl;
  uint64_t ia = a->InstanceId(), ib = b->InstanceId();
  PairKey key = ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
  if (ignore) w.ignored.insert(key);
  else w.ignored.erase(key);
  for (Collider* c : {a, b}) {
    auto it = w.colliders.find(c);
    if (it != w.colliders.end() && it->second->body) it->second->body->filterDirty = true;
  }
}

bool PhysicsWorld::IsIgnoring(Collider* a, Collider* b) const {
  if (!a || !b) return false;
  return _impl->IsIgnored(a->InstanceId(), b->InstanceId());
}

// ---------------------------------------------------------------- bodies

glm::vec3 PhysicsWorld::Velocity(const Rigidbody* body) const {
  BodyRec* rec = _impl->RecOf(body);
  if (!rec || !rec->bt) return body->_velocity;
  return ToGlm(rec->bt->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody* body, const glm::vec3& v) {
  body->_velocity = v;
  BodyRec* rec = _impl->RecOf(body);
  if (!rec || !rec->bt || !rec->isDynamic()) return;
  rec->bt->setLinearVelocity(ToBt(v));
  rec->bt->activate(true);
}

glm::vec3 PhysicsWorld::AngularVelocity(const Rigidbody* body) const {
  BodyRec* rec = _impl->RecOf(body);
  if (!rec || !rec->bt) return body->_angularVelocity;
  return ToGlm(rec->bt->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(Rigidbody* body, const glm::vec3& w) {
  body->_angularVelocity = w;
  BodyRec* rec = _impl->RecOf(body);
  if (!rec || !rec->bt || !rec->isDynamic()) return;
  rec->bt->setAngularVelocity(ToBt(w));
  rec->bt->activate(true);
}

glm::vec3 PhysicsWorld::WorldCenterOfMass(const Rigidbody* body) const {
  BodyRec* rec = _impl->Ready(body);
  if (!rec) return body->node()->TransformPoint(body->_centerOfMass);
  return body->node()->position() + body->node()->rotation() * rec->comLocal;
}

glm::vec3 PhysicsWorld::LocalCenterOfMass(const Rigidbody* body) const {
  BodyRec* rec = _impl->Ready(body);
  if (!rec) return body->_centerOfMass;
  glm::vec3 s = AbsScale(body->node());
  return rec->comLocal / glm::max(s, glm::vec3(1e-6f));
}

void PhysicsWorld::AddForce(Rigidbody* body, const glm::vec3& force, int mode) {
  BodyRec* rec = _impl->Ready(body);
  if (!rec || !rec->isDynamic()) return;
  btRigidBody* bt = rec->bt.get();
  btVector3 f = ToBt(force);
  switch (ForceMode(mode)) {
    case ForceMode::Force: bt->applyCentralForce(f); break;
    case ForceMode::Acceleration: bt->applyCentralForce(f / bt->getInvMass()); break;
    case ForceMode::Impulse: bt->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: bt->setLinearVelocity(bt->getLinearVelocity() + f * bt->getLinearFactor()); break;
  }
  bt->activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody* body, const glm::vec3& torque, int mode) {
  BodyRec* rec = _impl->Ready(body);
  if (!rec || !rec->isDynamic()) return;
  btRigidBody* bt = rec->bt.get();
  btVector3 t = ToBt(torque);
  switch (ForceMode(mode)) {
    case ForceMode::Force: bt->applyTorque(t); break;
    case ForceMode::Acceleration: bt->applyTorque(bt->getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: bt->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: bt->setAngularVelocity(bt->getAngularVelocity() + t * bt->getAngularFactor()); break;
  }
  bt->activate(true);
}

void PhysicsWorld::AddForceAtPosition(Rigidbody* body, const glm::vec3& force, const glm::vec3& point, int mode) {
  BodyRec* rec = _impl->Ready(body);
  if (!rec || !rec->isDynamic()) return;
  btRigidBody* bt = rec->bt.get();
  btVector3 rel = ToBt(point) - bt->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (ForceMode(mode)) {
    case ForceMode::Force: bt->applyForce(f, rel); break;
    case ForceMode::Acceleration: bt->applyForce(f / bt->getInvMass(), rel); break;
    case ForceMode::Impulse: bt->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: bt->applyImpulse(f / bt->getInvMass(), rel); break;
  }
  bt->activate(true);
}

Bounds PhysicsWorld::BodyBounds(const Rigidbody* body) const {
  BodyRec* rec = _impl->Ready(body);
  Bounds b(body->node()->position(), glm::vec3(0.0f));
  if (!rec || !rec->compound || rec->compound->getNumChildShapes() == 0) return b;
  btVector3 lo, hi;
  rec->compound->getAabb(rec->FrameFromNode(), lo, hi);
  b = Bounds::FromMinMax(ToGlm(lo), ToGlm(hi));
  return b;
}

void PhysicsWorld::Sleep(Rigidbody* body) {
  BodyRec* rec = _impl->Ready(body);
  if (!rec || !rec->isDynamic()) return;
  rec->bt->setLinearVelocity(btVector3(0, 0, 0));
  rec->bt->setAngularVelocity(btVector3(0, 0, 0));
  rec->bt->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(Rigidbody* body) {
  BodyRec* rec = _impl->Ready(body);
  if (rec && rec->isDynamic()) rec->bt->activate(true);
}

bool PhysicsWorld::IsSleeping(const Rigidbody* body) const {
  BodyRec* rec = _impl->RecOf(body);
  return rec && rec->bt && rec->isDynamic() && !rec->bt->isActive();
}

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider* collider) const {
  auto it = _impl->colliders.find(const_cast<Collider*>(collider));
  if (it == _impl->colliders.end()) return nullptr;
  if (_impl->attachDirty) _impl->ApplyStructure();
  return it->second->owner;
}

// ---------------------------------------------------------------- queries

void PhysicsWorld::SyncTransforms() {
  if (_impl->locked) return;
  _impl->ApplyStructure();
  _impl->SyncPoses(false);
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
  PhysicsWorld::Impl* impl;
  int mask;
  QueryTriggerInteraction triggers;
  bool all;
  size_t limit;
  btVector3 from, to;
  float length;
  // Nearest hit per collider.
  std::vector<RaycastHit> hits;
  std::unordered_map<const Collider*, size_t> index;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* rec = o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
    return rec && (rec->layerBits & uint32_t(mask)) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
};

struct ConvexCallback : btCollisionWorld::ConvexResultCallback {
  PhysicsWorld::Impl* impl;
  int mask;
  QueryTriggerInteraction triggers;
  RaycastHit hit;
  bool found = false;
  float length;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* rec = o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
    return rec && (rec->layerBits & uint32_t(mask)) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  PhysicsWorld::Impl* impl;
  const btCollisionObject* query;
  int mask;
  QueryTriggerInteraction triggers;
  size_t limit;
  std::vector<Collider*>* out;
  std::set<const Collider*> seen;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* rec = o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
    return rec && (rec->layerBits & uint32_t(mask)) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override;
};

}  // namespace

// Shape-part index of a hit inside a body: the compound child, or -1 when it came from a mesh.
static ColliderRec* HitCollider(BodyRec* rec, const btCollisionWorld::LocalShapeInfo* info) {
  if (!rec) return nullptr;
  int index = info ? (info->m_shapePart == -1 ? info->m_triangleIndex : -1) : 0;
  return rec->ColliderAt(index);
}

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  BodyRec* rec = static_cast<BodyRec*>(r.m_collisionObject->getUserPointer());
  ColliderRec* c = HitCollider(rec, r.m_localShapeInfo);
  if (!impl->QueryAccepts(c, mask, triggers)) return m_closestHitFraction;
  if (all && hits.size() >= limit && !index.count(c->collider)) return m_closestHitFraction;
  RaycastHit hit;
  hit.distance = float(r.m_hitFraction) * length;
  hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
  btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  hit.normal = glm::length(ToGlm(n)) > 0 ? glm::normalize(ToGlm(n)) : glm::vec3(0.0f);
  hit.collider = c->collider;
  auto it = index.find(c->collider);
  if (it == index.end()) {
    index[c->collider] = hits.size();
    hits.push_back(hit);
  } else if (hit.distance < hits[it->second].distance) {
    hits[it->second] = hit;
  }
  if (all) return m_closestHitFraction;  // keep going
  // Closest mode: one hit kept, the nearest.
  if (hits.size() > 1 || (it != index.end() && hits[it->second].distance != hit.distance)) {
    RaycastHit best = hit.distance < hits[0].distance ? hit : hits[0];
    hits.assign(1, best);
    index.clear();
    index[best.collider.Get()] = 0;
  }
  m_collisionObject = r.m_collisionObject;
  m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
  return m_closestHitFraction;
}

btScalar ConvexCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  BodyRec* rec = static_cast<BodyRec*>(r.m_hitCollisionObject->getUserPointer());
  ColliderRec* c = HitCollider(rec, r.m_localShapeInfo);
  if (!impl->QueryAccepts(c, mask, triggers)) return m_closestHitFraction;
  float d = float(r.m_hitFraction) * length;
  if (found && d >= hit.distance) return m_closestHitFraction;
  found = true;
  hit.distance = d;
  hit.point = ToGlm(r.m_hitPointLocal);
  btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  hit.normal = glm::length(ToGlm(n)) > 0 ? glm::normalize(ToGlm(n)) : glm::vec3(0.0f);
  hit.collider = c->collider;
  m_closestHitFraction = r.m_hitFraction;
  return m_closestHitFraction;
}

btScalar OverlapCallback::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                          const btCollisionObjectWrapper* w1, int, int index1) {
  if (cp.getDistance() > 1e-4f) return 0;
  bool firstIsQuery = w0->getCollisionObject() == query;
  const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
  ColliderRec* c = impl->LeafCollider(other->getCollisionShape());
  if (!c) {
    auto* rec = static_cast<BodyRec*>(other->getCollisionObject()->getUserPointer());
    c = rec ? rec->ColliderAt(firstIsQuery ? index1 : index0) : nullptr;
  }
  if (!impl->QueryAccepts(c, mask, triggers)) return 0;
  if (out->size() >= limit || !seen.insert(c->collider).second) return 0;
  out->push_back(c->collider);
  return 0;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                           RaycastHit* hit) {
  std::vector<RaycastHit> hits;
  SyncTransforms();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  RayCallback cb;
  cb.impl = _impl.get();
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.all = false;
  cb.limit = 1;
  cb.from = ToBt(ray.origin);
  cb.to = ToBt(ray.origin + glm::normalize(ray.direction) * length);
  cb.length = length;
  _impl->world->rayTest(cb.from, cb.to, cb);
  if (cb.hits.empty()) return false;
  if (hit) *hit = cb.hits[0];
  return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                             std::vector<RaycastHit>& out, size_t limit) {
  out.clear();
  SyncTransforms();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f) || limit == 0) return 0;
  float length = std::min(maxDistance, kMaxQueryDistance);
  RayCallback cb;
  cb.impl = _impl.get();
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.all = true;
  cb.limit = limit;
  cb.from = ToBt(ray.origin);
  cb.to = ToBt(ray.origin + glm::normalize(ray.direction) * length);
  cb.length = length;
  _impl->world->rayTest(cb.from, cb.to, cb);
  out = std::move(cb.hits);
  return int(out.size());
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers, RaycastHit* hit) {
  SyncTransforms();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  ConvexCallback cb;
  cb.impl = _impl.get();
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.length = length;
  btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(ray.origin + glm::normalize(ray.direction) * length));
  _impl->world->convexSweepTest(&sphere, from, to, cb);
  if (!cb.found) return false;
  if (hit) *hit = cb.hit;
  return true;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>& out, size_t limit) {
  out.clear();
  SyncTransforms();
  if (!(radius >= 0.0f) || limit == 0) return 0;
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.impl = _impl.get();
  cb.query = &query;
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.limit = limit;
  cb.out = &out;
  _impl->world->contactTest(&query, cb);
  return int(out.size());
}

}  // namespace engine
