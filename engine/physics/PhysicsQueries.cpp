#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace engine {

namespace {

// Queries of unlimited length stop here.
constexpr float kMaxQueryDistance = 10000.0f;

}  // namespace

void PhysicsWorld::SyncTransforms() {
  Impl& w = *_impl;
  if (w.locked) return;
  // A step leaves kinematic bodies where it moved them; queries see them at their nodes again.
  if (w.syncedRevision == w.revision && w.syncedEpoch == Node::changeEpoch() && w.syncedSteps == w.steps &&
      !w.attachDirty)
    return;
  w.ApplyStructure();
  w.SyncPoses(false);
  w.syncedRevision = w.revision;
  w.syncedEpoch = Node::changeEpoch();
  w.syncedSteps = w.steps;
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

// The nearest accepted hit only: no containers, so a closest-hit ray allocates nothing.
struct ClosestRayCallback : btCollisionWorld::RayResultCallback {
  PhysicsWorld::Impl* impl;
  int mask;
  QueryTriggerInteraction triggers;
  btVector3 from, to;
  float length;
  ColliderRec* collider = nullptr;
  btVector3 normal{0, 0, 0};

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

btScalar ClosestRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  BodyRec* rec = static_cast<BodyRec*>(r.m_collisionObject->getUserPointer());
  ColliderRec* c = HitCollider(rec, r.m_localShapeInfo);
  if (!impl->QueryAccepts(c, mask, triggers)) return m_closestHitFraction;
  if (collider && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
  collider = c;
  normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  m_collisionObject = r.m_collisionObject;
  m_closestHitFraction = r.m_hitFraction;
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
  SyncTransforms();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  ClosestRayCallback cb;
  cb.impl = _impl.get();
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.from = ToBt(ray.origin);
  cb.to = ToBt(ray.origin + glm::normalize(ray.direction) * length);
  cb.length = length;
  _impl->world->rayTest(cb.from, cb.to, cb);
  if (!cb.collider) return false;
  if (hit) {
    *hit = RaycastHit{};
    hit->distance = float(cb.m_closestHitFraction) * length;
    hit->point = ToGlm(cb.from.lerp(cb.to, cb.m_closestHitFraction));
    hit->normal = glm::length(ToGlm(cb.normal)) > 0 ? glm::normalize(ToGlm(cb.normal)) : glm::vec3(0.0f);
    hit->collider = cb.collider->collider;
  }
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
