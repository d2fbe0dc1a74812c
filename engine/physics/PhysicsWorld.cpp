#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/WorldSettings.h"

namespace engine {

namespace {

// Metres per second: solver passes end once no constraint row changes its velocity by more.
constexpr float kSolverTolerance = 0.0001f;

}  // namespace

void ApplyWorldSettings(btDiscreteDynamicsWorld& world, int solverIterations) {
  // Chains of light links under heavy loads (ropes, ragdolls) need more solver passes than Bullet's 10.
  btContactSolverInfo& solver = world.getSolverInfo();
  solver.m_numIterations = solverIterations;
  // Each island is solved on its own, and its passes stop early once the largest velocity change a pass
  // makes on any constraint row is below kSolverTolerance: a figure standing still or a resting stack
  // converges in a few passes, a loaded rope keeps going up to the project's count.
  solver.m_minimumSolverBatchSize = 1;
  solver.m_leastSquaresResidualThreshold = kSolverTolerance * kSolverTolerance;
  // Bullet recomputes only the bounds of active bodies; static and sleeping ones are updated by
  // SyncPoses when their nodes move.
  world.setForceUpdateAllAabbs(false);
}

// ---------------------------------------------------------------- the step (Bullet's tick callbacks)

void PhysicsWorld::Impl::PreTick(float dt) {
  BeginNarrowPhase();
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
  ApplySpringForces();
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

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld* PhysicsWorld::TryCurrent() {
  Engine* e = Engine::TryCurrent();
  return e ? e->TryService<PhysicsWorld>() : nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<Impl>(engine, this)) {
  Impl& w = *_impl;
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB, every page
  // written at construction); the densest level peaks at 40 manifolds and 69 algorithms. Past a pool's
  // end Bullet takes from the heap, so a larger scene only pays an allocation per extra pair.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
  w.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
  w.dispatcher->setNearCallback(&NearCallback);
  w.broadphase = std::make_unique<btDbvtBroadphase>();
  w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                      w.config.get());
  ApplyWorldSettings(*w.world, engine.settings().solverIterations);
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
  w.SyncPoses();
  for (auto& [joint, j] : w.joints)
    if (j->constraint && joint->breakForce() < Joint::Infinity) j->constraint->setBreakingImpulseThreshold(joint->breakForce() * dt);
  w.locked = true;
  w.samples.clear();
  w.world->stepSimulation(dt, 0, dt);
  w.locked = false;
  w.GatherContacts();
  ++w.steps;
  w.WriteBack();
  w.CheckJoints();
  w.Dispatch();
}

bool PhysicsWorld::locked() const { return _impl->locked; }
uint64_t PhysicsWorld::stepCount() const { return _impl->steps; }
int PhysicsWorld::solverIterations() const { return _impl->world->getSolverInfo().m_numIterations; }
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
  ++w.revision;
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
  ++w.revision;
  if (w.colliders.count(collider)) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->impl = &w;
  rec->collider = collider;
  rec->id = collider->InstanceId();
  rec->layer = collider->node()->layer();
  collider->_slot = rec.get();
  w.colliderList.push_back(rec.get());
  w.colliders[collider] = std::move(rec);
  w.attachDirty = true;
}

void PhysicsWorld::Unregister(Collider* collider) {
  Impl& w = *_impl;
  ++w.revision;
  auto it = w.colliders.find(collider);
  if (it == w.colliders.end()) return;
  w.Detach(it->second.get());
  collider->_slot = nullptr;
  // The shape may still be the body's or in its compound until its rebuild: rebuild now.
  for (auto& [rb, rec] : w.rigidbodies)
    if (rec->dirty && rec->bt) w.Rebuild(rec.get());
  std::erase(w.colliderList, it->second.get());
  w.colliders.erase(it);
  w.attachDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* collider) {
  Impl& w = *_impl;
  ++w.revision;
  auto it = w.colliders.find(collider);
  if (it == w.colliders.end()) return;
  it->second->shapeDirty = true;
  if (it->second->body) it->second->body->dirty = true;
  w.attachDirty = true;  // the trigger flag decides which record it belongs to
}

void PhysicsWorld::Register(Rigidbody* body) {
  Impl& w = *_impl;
  ++w.revision;
  if (w.rigidbodies.count(body)) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = body;
  rec->world = &w;
  rec->node = body->node();
  body->_slot = rec.get();
  w.rigidbodies[body] = std::move(rec);
  w.attachDirty = true;
  w.orderDirty = true;
  for (auto& [joint, j] : w.joints) j->dirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* body) {
  Impl& w = *_impl;
  ++w.revision;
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
    if (loose->owner == body) {
      loose->owner = nullptr;
      loose->dirty = true;
    }
  body->_slot = nullptr;
  w.rigidbodies.erase(it);
  w.attachDirty = true;
  w.orderDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* body, bool reshape) {
  Impl& w = *_impl;
  ++w.revision;
  BodyRec* rec = w.RecOf(body);
  if (!rec) return;
  if (reshape || !rec->bt) rec->dirty = true;
  else if (rec->bt && rec->isDynamic() != (rec->bt->getInvMass() > 0)) rec->dirty = true;
  else rec->propsDirty = true;
  // Meshes on the body depend on it being dynamic (convex or not).
  for (ColliderRec* c : rec->colliders)
    if (c->collider->Shape().kind == ColliderShape::Kind::Mesh) {
      c->shapeDirty = true;
      rec->dirty = true;
    }
}

void PhysicsWorld::Register(Joint* joint) {
  Impl& w = *_impl;
  ++w.revision;
  if (w.joints.count(joint)) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = joint;
  joint->_slot = rec.get();
  w.joints[joint] = std::move(rec);
}

void PhysicsWorld::Unregister(Joint* joint) {
  Impl& w = *_impl;
  ++w.revision;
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
  ++_impl->revision;
  auto it = _impl->joints.find(joint);
  if (it != _impl->joints.end()) it->second->dirty = true;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  Impl& w = *_impl;
  ++w.revision;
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

// ---------------------------------------------------------------- rigidbody operations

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

// Reads: a body waiting for its rebuild is not built for them (that would change when the step sees it).
glm::vec3 PhysicsWorld::WorldCenterOfMass(const Rigidbody* body) const {
  BodyRec* rec = _impl->RecOf(body);
  if (!rec) return body->node()->TransformPoint(body->_centerOfMass);
  return body->node()->position() + body->node()->rotation() * _impl->CenterOfMassNow(rec);
}

glm::vec3 PhysicsWorld::LocalCenterOfMass(const Rigidbody* body) const {
  BodyRec* rec = _impl->RecOf(body);
  if (!rec) return body->_centerOfMass;
  glm::vec3 s = AbsScale(body->node());
  return _impl->CenterOfMassNow(rec) / glm::max(s, glm::vec3(1e-6f));
}

namespace {

// Where a force acts: through the centre of mass, as a torque, or at a point `arm` away from the centre.
enum class ForceTarget { Centre, Torque, AtPoint };

// The one reading of ForceMode. Force and Acceleration act over the coming step, Impulse and VelocityChange
// at once; Acceleration and VelocityChange ignore the mass, so their amount is scaled by it (by the inertia
// for a torque). A velocity change through the centre or as a torque is added to the velocity itself, with
// no round trip through the mass (runs and level times depend on these exact roundings).
void ApplyForce(btRigidBody& bt, ForceTarget target, btVector3 amount, ForceMode mode, const btVector3& arm) {
  const bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  const bool massFree = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  if (mode == ForceMode::VelocityChange && target == ForceTarget::Centre) {
    bt.setLinearVelocity(bt.getLinearVelocity() + amount * bt.getLinearFactor());
  } else if (mode == ForceMode::VelocityChange && target == ForceTarget::Torque) {
    bt.setAngularVelocity(bt.getAngularVelocity() + amount * bt.getAngularFactor());
  } else {
    if (massFree && target == ForceTarget::Torque) amount = bt.getInvInertiaTensorWorld().inverse() * amount;
    else if (massFree) amount = amount / bt.getInvMass();
    switch (target) {
      case ForceTarget::Centre: instant ? bt.applyCentralImpulse(amount) : bt.applyCentralForce(amount); break;
      case ForceTarget::Torque: instant ? bt.applyTorqueImpulse(amount) : bt.applyTorque(amount); break;
      case ForceTarget::AtPoint: instant ? bt.applyImpulse(amount, arm) : bt.applyForce(amount, arm); break;
    }
  }
  bt.activate(true);
}

}  // namespace

void PhysicsWorld::AddForce(Rigidbody* body, const glm::vec3& force, ForceMode mode) {
  BodyRec* rec = _impl->Ready(body);
  if (rec && rec->isDynamic()) ApplyForce(*rec->bt, ForceTarget::Centre, ToBt(force), mode, btVector3(0, 0, 0));
}

void PhysicsWorld::AddTorque(Rigidbody* body, const glm::vec3& torque, ForceMode mode) {
  BodyRec* rec = _impl->Ready(body);
  if (rec && rec->isDynamic()) ApplyForce(*rec->bt, ForceTarget::Torque, ToBt(torque), mode, btVector3(0, 0, 0));
}

void PhysicsWorld::AddForceAtPosition(Rigidbody* body, const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
  BodyRec* rec = _impl->Ready(body);
  if (!rec || !rec->isDynamic()) return;
  btRigidBody& bt = *rec->bt;
  ApplyForce(bt, ForceTarget::AtPoint, ToBt(force), mode, ToBt(point) - bt.getCenterOfMassPosition());
}

Bounds PhysicsWorld::BodyBounds(const Rigidbody* body) const {
  BodyRec* rec = _impl->Ready(body);
  Bounds b(body->node()->position(), glm::vec3(0.0f));
  if (!rec || !rec->hasShape()) return b;
  btVector3 lo, hi;
  rec->shape()->getAabb(rec->FrameFromNode(), lo, hi);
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
  // Read without applying a pending attachment (a query's hit asks this; queries write nothing).
  Rigidbody* owner = it->second->owner;
  if (_impl->attachDirty) _impl->AttachmentPending(it->second.get(), &owner);
  return owner;
}

}  // namespace engine
