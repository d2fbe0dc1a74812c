#pragma once
// Internal to engine/physics: the records behind PhysicsWorld, shared by the files that implement it
// (PhysicsWorld.cpp: the step and the API; PhysicsBodies.cpp: body and collider records; PhysicsJoints.cpp:
// joints; PhysicsContacts.cpp: pair filtering and contact dispatch; PhysicsQueries.cpp: queries).
// Nothing outside engine/physics includes it.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

inline glm::vec3 AbsScale(const Node* node) { return glm::abs(node->lossyScale()); }

struct BodyRec;
struct JointRec;

// Orders records by their object's creation, not by address: bodies enter the Bullet world, joints the
// solver and colliders their compounds in the same order on every run (addresses change with what else
// the process allocates, e.g. a GL driver, and the solver's order changes the outcome).
struct ByCreation {
  bool operator()(const Object* a, const Object* b) const { return a->InstanceId() < b->InstanceId(); }
};
template <class K, class V>
using CreationOrderMap = std::map<K*, std::unique_ptr<V>, ByCreation>;

struct ColliderRec {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  uint64_t id = 0;
  BodyRec* body = nullptr;
  Rigidbody* owner = nullptr;  // the attached rigidbody (also for trigger records)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  // Queries between steps: the shape as the collider is now, while `shape` waits for the step's rebuild.
  std::unique_ptr<btCollisionShape> queryShape;
  std::unique_ptr<btTriangleMesh> queryTriangles;
  uint64_t queryShapeRevision = 0;
  glm::vec3 queryShapeScale{0.0f};
  bool shapeDirty = true;
  bool triangleMesh = false;
  glm::vec3 builtScale{1.0f};
  int childIndex = -1;
  int layer = 0;
  uint64_t nodeVersion = 0;
  int preparedLayer = -1;  // its node's layer when the queries were last prepared
};

struct BodyRec {
  Rigidbody* rb = nullptr;     // dynamic or kinematic owner; null for static and trigger records
  const void* world = nullptr;  // the Impl that registered rb (its slot then points here)
  Rigidbody* owner = nullptr;  // trigger records: the rigidbody the trigger moves with
  Node* node = nullptr;
  std::vector<ColliderRec*> colliders;
  std::unique_ptr<btRigidBody> bt;
  // The body's shape: one collider on the body's own frame is the shape itself (`single`); several, or one
  // off the body's frame (centre, centre of mass), form a compound.
  std::unique_ptr<btCompoundShape> compound;
  ColliderRec* single = nullptr;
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
  uint64_t queryStale = 0;    // = the world's querySerial: queries test its colliders at their nodes
  uint64_t queryChecked = 0;  // = querySerial once its pose was checked for this preparation
  // The shape's bounds at its pose in the narrow phase of tick `boundsTick` (NearCallback).
  uint64_t boundsTick = 0;
  btVector3 boundsLo, boundsHi;

  btCollisionShape* shape() const { return bt ? bt->getCollisionShape() : nullptr; }
  bool hasShape() const { return single || (compound && compound->getNumChildShapes() > 0); }

  bool isDynamic() const { return rb && !rb->isKinematic(); }
  bool isKinematic() const { return (rb && rb->isKinematic()) || trigger || promoted; }
  bool isStatic() const { return !rb && !trigger && !promoted; }
  bool hasRigidbody() const { return rb || (trigger && owner) || promoted; }

  ColliderRec* ColliderAt(int index) const {
    if (single) return single;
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

// One touching manifold point of an allowed collider pair, as the step's tick callback finds it.
struct ContactSample {
  PairKey key;
  uint32_t sequence = 0;  // order of discovery (keeps the points of a pair in manifold order)
  ColliderRec* a = nullptr;  // the lower id
  ColliderRec* b = nullptr;
  glm::vec3 relativeVelocity{0.0f};  // vB - vA
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // from B toward A
  float separation = 0.0f;
  float impulse = 0.0f;
};

struct PairContact {
  static constexpr size_t MAX_POINTS = 8;
  struct Point {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // from B toward A
    float separation = 0.0f;
  };
  PairKey key{0, 0};
  Ref<Collider> a, b;  // a has the lower id
  Ref<Rigidbody> rbA, rbB;
  bool trigger = false;
  glm::vec3 relativeVelocity{0.0f};  // vB - vA
  glm::vec3 impulse{0.0f};           // on A
  std::array<Point, MAX_POINTS> points;
  size_t pointCount = 0;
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

  CreationOrderMap<Collider, ColliderRec> colliders;
  std::vector<ColliderRec*> colliderList;  // the same records in registration order (cheap to walk)
  CreationOrderMap<Rigidbody, BodyRec> rigidbodies;
  std::vector<std::unique_ptr<BodyRec>> looseBodies;  // static and trigger records
  CreationOrderMap<Joint, JointRec> joints;
  std::set<PairKey> ignored;
  std::array<uint32_t, 32> matrix{};
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  bool attachDirty = false;
  // Queries read the world and never write what the step reads: a pose, an AABB or a broadphase entry
  // written between steps changes the order in which Bullet finds its pairs, and so the outcome. Bodies
  // the broadphase does not show as their nodes are now (moved, rebuilt, new, on another layer) are
  // marked stale and their colliders tested one by one at their nodes (queryColliders). That list is
  // made again only when something changed: a registration or setting (revision), the transform or layer
  // of a collider's node (after Node::changeEpoch moved), or a step.
  uint64_t revision = 1;
  uint64_t preparedRevision = 0;
  uint64_t preparedEpoch = 0;
  uint64_t preparedSteps = ~0ull;
  bool preparedAttach = false;
  uint64_t querySerial = 0;
  struct QueryCollider {
    ColliderRec* collider;
    const btCollisionShape* shape;
    btTransform pose;
    btVector3 lo, hi;  // world bounds
    int layer;
  };
  std::vector<QueryCollider> queryColliders;
  btCollisionObject queryObject;  // stands in for a stale collider's body in Bullet's single-object tests
  bool orderDirty = true;
  bool locked = false;
  uint64_t steps = 0;
  float stepDt = 0.02f;
  std::vector<BodyRec*> ordered;  // every body, parents before children
  std::vector<ColliderRec*> shapedScratch;

  // Contact bookkeeping reuses its buffers from step to step (no allocation once they have grown):
  // samples of this step, then this step's and the last step's pairs, both sorted by key.
  std::vector<ContactSample> samples;
  std::vector<PairContact> stepContacts;
  std::vector<PairContact> previousContacts;
  struct PairEvent {
    const PairContact* pair;
    bool enter;
  };
  std::vector<PairEvent> events;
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
  std::unique_ptr<btCollisionShape> MakeShape(ColliderRec* c, const glm::vec3& scale, Rigidbody* owner,
                                              std::unique_ptr<btTriangleMesh>* triangles, bool report);
  btTransform ChildTransform(BodyRec* body, ColliderRec* c) const;
  glm::vec3 CenterOfMass(const BodyRec* body, const std::vector<ColliderRec*>& colliders) const;
  // Read by queries: the centre of mass as the body will have it at the next step, nothing applied.
  glm::vec3 CenterOfMassNow(const BodyRec* body);
  void AddToWorld(BodyRec* body);
  void RemoveFromWorld(BodyRec* body);
  void BuildJoint(JointRec* j);
  void DropConstraint(JointRec* j);
  void ApplyStructure();
  void SyncPoses();
  void SyncKinematic(BodyRec* body, bool moved);
  void UpdateOrder();
  std::vector<BodyRec*> AllBodies();

  // --- queries
  void PrepareQueries();
  bool CollidersChangedSince(uint64_t epoch) const;
  bool ShowsNode(const BodyRec* body) const;
  bool ShowsNode(const BodyRec* body, const ColliderRec* c) const;
  const btCollisionShape* QueryShapeOf(ColliderRec* c, const glm::vec3& scale, Rigidbody* owner);
  bool AttachmentPending(ColliderRec* c, Rigidbody** owner);

  // --- step
  void PreTick(float dt);
  void ApplySpringForces();
  void PostTick();
  void WriteBack();
  void CheckJoints();
  void GatherContacts();
  void Dispatch();

  // --- filtering
  bool LayersCollide(int a, int b) const { return ((matrix[a] >> b) & 1) != 0; }
  bool ColliderPairAllowed(const ColliderRec* a, const ColliderRec* b) const;
  bool IsIgnored(uint64_t a, uint64_t b) const { return ignored.count(a < b ? PairKey{a, b} : PairKey{b, a}) != 0; }

  BodyRec* RecOf(const btCollisionObject* o) const { return o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr; }
  BodyRec* RecOf(const Rigidbody* rb) const {
    // Velocities and forces ask many times a step: the body's slot names its record without a map search.
    if (auto* rec = static_cast<BodyRec*>(rb->_slot); rec && rec->world == this) return rec;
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
  bool QueryAccepts(const ColliderRec* c, int layer, int mask, QueryTriggerInteraction q) const {
    if (!c || !c->collider || !LayerMask::Contains(mask, layer)) return false;
    bool triggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && self->queriesHitTriggers);
    return triggers || !c->collider->isTrigger();
  }
  ColliderRec* LeafCollider(const btCollisionShape* shape) const {
    return shape ? static_cast<ColliderRec*>(shape->getUserPointer()) : nullptr;
  }
};

// Bullet's filter for child pairs inside compound shapes (gCompoundChildShapePairCallback).
bool ChildPairCallback(const btCollisionShape* s0, const btCollisionShape* s1);
// The narrow phase of one broadphase pair (btCollisionDispatcher::setNearCallback).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
// Called before each tick's narrow phase: the bounds NearCallback keeps per body are then out of date.
void BeginNarrowPhase();

}  // namespace engine
