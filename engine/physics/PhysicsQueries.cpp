#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include <LinearMath/btAabbUtil2.h>

namespace engine {

namespace {

// Queries of unlimited length stop here.
constexpr float kMaxQueryDistance = 10000.0f;

}  // namespace

void PhysicsWorld::SyncTransforms() { _impl->PrepareQueries(); }

namespace {

bool Rescaled(const glm::vec3& a, const glm::vec3& b) {
  return glm::any(glm::greaterThan(glm::abs(a - b), glm::vec3(1e-5f)));
}

// Poses equal but for rounding (a node written from its body and read back).
bool SamePose(const btTransform& a, const btTransform& b) {
  btScalar tolerance = 2e-5f * (1.0f + a.getOrigin().length());
  if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > 1e-10f) return false;
  return true;
}

btVector3 Lower(btVector3 a, const btVector3& b) {
  a.setMin(b);
  return a;
}
btVector3 Upper(btVector3 a, const btVector3& b) {
  a.setMax(b);
  return a;
}

btTransform ColliderPose(const Collider* collider) {
  const Node* n = collider->node();
  return ToBt(n->TransformPoint(collider->center()), n->rotation());
}

}  // namespace

bool PhysicsWorld::Impl::AttachmentPending(ColliderRec* c, Rigidbody** owner) {
  bool loose = false;
  BodyRec* desired = DesiredBody(c, owner, &loose);
  if (!loose) return c->body != desired;
  const BodyRec* current = c->body;
  return !(current && !current->rb && current->trigger == c->collider->isTrigger() && current->owner == *owner &&
           current->node == c->collider->node());
}

// Whether the broadphase shows the body's frame where its node is now.
bool PhysicsWorld::Impl::ShowsNode(const BodyRec* body) const {
  if (!body->bt || !body->inWorld || body->dirty) return false;
  // Unchanged since the step or rebuild that placed it (kinematic bodies may run ahead of their nodes).
  if (body->node->transformVersion() == body->version && !body->isKinematic()) return true;
  if (Rescaled(AbsScale(body->node), body->scale)) return false;
  return SamePose(body->FrameFromNode(), body->bt->getWorldTransform());
}

// Whether a collider of a body shown where its node is sits where its own node is.
bool PhysicsWorld::Impl::ShowsNode(const BodyRec* body, const ColliderRec* c) const {
  if (c->shapeDirty) return false;
  const Node* cn = c->collider->node();
  if (cn->layer() != c->layer) return false;
  if (cn == body->node || !c->shape) return true;  // it moves with the body's frame (or shows nothing)
  if (cn->transformVersion() == c->nodeVersion && body->node->transformVersion() == body->version &&
      !body->isKinematic())
    return true;
  if (Rescaled(AbsScale(cn), c->builtScale)) return false;
  btTransform shown = body->bt->getWorldTransform();
  if (body->compound && c->childIndex >= 0) shown = shown * body->compound->getChildTransform(c->childIndex);
  return SamePose(ColliderPose(c->collider), shown);
}

const btCollisionShape* PhysicsWorld::Impl::QueryShapeOf(ColliderRec* c, const glm::vec3& scale, Rigidbody* owner) {
  if (!c->shapeDirty && c->shape && owner == c->owner && !Rescaled(scale, c->builtScale)) return c->shape.get();
  if (!c->queryShape || c->queryShapeRevision != revision || Rescaled(scale, c->queryShapeScale)) {
    c->queryShape = MakeShape(c, scale, owner, &c->queryTriangles, false);
    c->queryShapeRevision = revision;
    c->queryShapeScale = scale;
  }
  return c->queryShape.get();
}

// Whether a collider's node moved (it or a parent: a move marks the subtree) or changed its layer since
// the epoch. Most moves between queries are of nodes without colliders (figures' controllers, cameras).
bool PhysicsWorld::Impl::CollidersChangedSince(uint64_t epoch) const {
  for (const ColliderRec* c : colliderList) {
    const Node* n = c->collider->node();
    if (n->transformVersion() > epoch || n->layer() != c->preparedLayer) return true;
  }
  return false;
}

void PhysicsWorld::Impl::PrepareQueries() {
  if (locked) return;
  uint64_t epoch = Node::changeEpoch();
  if (preparedRevision == revision && preparedSteps == steps && preparedAttach == attachDirty) {
    if (preparedEpoch == epoch) return;
    if (!CollidersChangedSince(preparedEpoch)) {
      preparedEpoch = epoch;
      return;
    }
  }
  preparedRevision = revision;
  preparedEpoch = epoch;
  preparedSteps = steps;
  preparedAttach = attachDirty;
  ++querySerial;
  queryColliders.clear();
  Rigidbody* owner = nullptr;
  // Bodies whose broadphase entry does not show all their colliders as the nodes are now.
  for (ColliderRec* c : colliderList) {
    c->preparedLayer = c->collider->node()->layer();
    BodyRec* body = c->body;
    if (!body || body->queryStale == querySerial) continue;
    if (body->queryChecked != querySerial) {
      body->queryChecked = querySerial;
      if (!ShowsNode(body)) {
        body->queryStale = querySerial;
        continue;
      }
    }
    if ((attachDirty && AttachmentPending(c, &owner)) || !ShowsNode(body, c)) body->queryStale = querySerial;
  }
  // Their colliders, and those waiting for a body, are tested one by one where their nodes are.
  for (ColliderRec* c : colliderList) {
    if (c->body && c->body->queryStale != querySerial) continue;
    owner = c->owner;
    if (attachDirty) AttachmentPending(c, &owner);
    Collider* collider = c->collider;
    Node* cn = collider->node();
    const btCollisionShape* shape = QueryShapeOf(c, AbsScale(cn), owner);
    if (!shape) continue;
    QueryCollider& q = queryColliders.emplace_back();
    q.collider = c;
    q.shape = shape;
    q.pose = ColliderPose(collider);
    q.layer = cn->layer();
    shape->getAabb(q.pose, q.lo, q.hi);
  }
}

namespace {

// What every query callback shares: the filter, and the stale collider being tested on its own (then
// Bullet reports the stand-in object, not a body of the world).
struct QueryFilter {
  PhysicsWorld::Impl* impl = nullptr;
  int mask = 0;
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  uint64_t stale = 0;
  bool hitTriggers = true;
  const PhysicsWorld::Impl::QueryCollider* only = nullptr;

  // Bodies worth a narrow test: not stale, on a wanted layer, and not a trigger when triggers are ignored.
  bool Wanted(btBroadphaseProxy* proxy) const {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* rec = o ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
    return rec && rec->queryStale != stale && (rec->layerBits & uint32_t(mask)) != 0 && (hitTriggers || !rec->trigger);
  }
  // The accepted collider of a hit on `object` (null if the hit does not count).
  ColliderRec* Accept(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) const {
    if (only) return impl->QueryAccepts(only->collider, only->layer, mask, triggers) ? only->collider : nullptr;
    BodyRec* rec = static_cast<BodyRec*>(object->getUserPointer());
    if (!rec) return nullptr;
    // The compound child, or -1 when the hit came from a mesh.
    int index = info ? (info->m_shapePart == -1 ? info->m_triangleIndex : -1) : 0;
    ColliderRec* c = rec->ColliderAt(index);
    return c && impl->QueryAccepts(c, c->layer, mask, triggers) ? c : nullptr;
  }
  void Begin(PhysicsWorld::Impl* world, int layerMask, QueryTriggerInteraction q) {
    impl = world;
    mask = layerMask;
    triggers = q;
    stale = world->querySerial;
    hitTriggers = q == QueryTriggerInteraction::Collide ||
                  (q == QueryTriggerInteraction::UseGlobal && world->self->queriesHitTriggers);
  }
};

// The world normal of a hit on `object`.
btVector3 WorldNormal(const btVector3& n, bool inWorld, const btCollisionObject* object) {
  return inWorld ? n : object->getWorldTransform().getBasis() * n;
}

glm::vec3 Unit(const btVector3& n) {
  glm::vec3 v = ToGlm(n);
  return glm::length(v) > 0 ? glm::normalize(v) : glm::vec3(0.0f);
}

struct RayCallback : btCollisionWorld::RayResultCallback, QueryFilter {
  size_t limit;
  btVector3 from, to;
  float length;
  // Nearest hit per collider, in the caller's buffer (a ray meets few colliders: a search finds its entry).
  std::vector<RaycastHit>* hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = Accept(r.m_collisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    auto it = std::find_if(hits->begin(), hits->end(), [c](const RaycastHit& h) { return h.collider.Get() == c->collider; });
    if (it == hits->end() && hits->size() >= limit) return m_closestHitFraction;
    RaycastHit hit;
    hit.distance = float(r.m_hitFraction) * length;
    hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
    hit.normal = Unit(WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_collisionObject));
    hit.collider = c->collider;
    if (it == hits->end()) hits->push_back(hit);
    else if (hit.distance < it->distance) *it = hit;
    return m_closestHitFraction;  // keep going
  }
};

// The nearest accepted hit only: no containers, so a closest-hit ray allocates nothing.
struct ClosestRayCallback : btCollisionWorld::RayResultCallback, QueryFilter {
  ColliderRec* collider = nullptr;
  btVector3 normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = Accept(r.m_collisionObject, r.m_localShapeInfo);
    if (!c || (collider && r.m_hitFraction >= m_closestHitFraction)) return m_closestHitFraction;
    collider = c;
    normal = WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_collisionObject);
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
};

struct ConvexCallback : btCollisionWorld::ConvexResultCallback, QueryFilter {
  RaycastHit hit;
  bool found = false;
  float length;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = Accept(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    float d = float(r.m_hitFraction) * length;
    if (found && d >= hit.distance) return m_closestHitFraction;
    found = true;
    hit.distance = d;
    hit.point = ToGlm(r.m_hitPointLocal);
    hit.normal = Unit(WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_hitCollisionObject));
    hit.collider = c->collider;
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback, QueryFilter {
  const btCollisionObject* query;
  size_t limit;
  std::vector<Collider*>* out;  // also what was seen: a sphere meets few colliders
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
    ColliderRec* c = only ? only->collider : impl->LeafCollider(other->getCollisionShape());
    if (!c) {
      auto* rec = static_cast<BodyRec*>(other->getCollisionObject()->getUserPointer());
      c = rec ? rec->ColliderAt(firstIsQuery ? index1 : index0) : nullptr;
    }
    if (!c || !impl->QueryAccepts(c, only ? only->layer : c->layer, mask, triggers)) return 0;
    if (out->size() >= limit || std::find(out->begin(), out->end(), c->collider) != out->end()) return 0;
    out->push_back(c->collider);
    return 0;
  }
};

// Calls `test` for each stale collider the query may hit whose bounds meet lo..hi, with the stand-in
// object placed as the collider and the filter reporting it.
template <class Test>
void ForStale(PhysicsWorld::Impl& w, QueryFilter& filter, const btVector3& lo, const btVector3& hi, Test&& test) {
  for (const PhysicsWorld::Impl::QueryCollider& q : w.queryColliders) {
    if (!w.QueryAccepts(q.collider, q.layer, filter.mask, filter.triggers)) continue;
    if (!TestAabbAgainstAabb2(lo, hi, q.lo, q.hi)) continue;
    w.queryObject.setCollisionShape(const_cast<btCollisionShape*>(q.shape));
    w.queryObject.setWorldTransform(q.pose);
    filter.only = &q;
    test(q);
    filter.only = nullptr;
  }
}

// The ray through the stale colliders, each where its node is.
template <class Callback>
void RayThroughStale(PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, Callback& cb) {
  if (w.queryColliders.empty()) return;
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  ForStale(w, cb, Lower(from, to), Upper(from, to), [&](const PhysicsWorld::Impl::QueryCollider& q) {
    btScalar fraction = cb.m_closestHitFraction;
    btVector3 normal;
    if (btRayAabb(from, to, q.lo, q.hi, fraction, normal))
      btCollisionWorld::rayTestSingle(fromT, toT, &w.queryObject, q.shape, q.pose, cb);
  });
}

// Where the segment o + t d (t in 0..1) first comes within `radius` of the segment a..b (a capsule),
// if it does.
bool SegmentCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b, btScalar radius,
                    btScalar& t) {
  const btVector3 axis = b - a;
  const btScalar axisLength2 = axis.length2();
  btScalar best = 2.0f;
  // The side: the part of o + t d across the axis, against the circle of the radius.
  const btVector3 m = o - a;
  const btVector3 dAcross = d - axis * (d.dot(axis) / axisLength2);
  const btVector3 mAcross = m - axis * (m.dot(axis) / axisLength2);
  const btScalar qa = dAcross.length2();
  const btScalar qb = mAcross.dot(dAcross);
  const btScalar qc = mAcross.length2() - radius * radius;
  if (qa > SIMD_EPSILON) {
    const btScalar disc = qb * qb - qa * qc;
    if (disc >= 0.0f) {
      const btScalar hit = (-qb - btSqrt(disc)) / qa;
      const btScalar along = (m + d * hit).dot(axis);
      if (hit >= 0.0f && hit <= 1.0f && along >= 0.0f && along <= axisLength2) best = hit;
    }
  }
  // The round ends.
  for (const btVector3* end : {&a, &b}) {
    const btVector3 e = o - *end;
    const btScalar ea = d.length2();
    const btScalar eb = e.dot(d);
    const btScalar ec = e.length2() - radius * radius;
    const btScalar disc = eb * eb - ea * ec;
    if (ea <= SIMD_EPSILON || disc < 0.0f) continue;
    const btScalar hit = (-eb - btSqrt(disc)) / ea;
    if (hit >= 0.0f && hit <= 1.0f && hit < best) best = hit;
  }
  if (best > 1.0f) return false;
  t = best;
  return true;
}

// A sphere moved from `from` to `to` against a box, exactly: the box is its core (half extents without
// the margin) rounded by its margin, as Bullet's own sweep sees it, so the sphere's centre meets the core
// grown by both. A sphere that starts touching the box and moves in hits it at 0, as in Bullet's sweep
// (out through the nearest face when its centre is inside the core); one that moves away does not.
// Returns the hit's fraction, normal (out of the box) and point (on the box's surface), in world space.
bool SweepSphereBox(btScalar radius, const btVector3& from, const btVector3& to, const btBoxShape& box,
                    const btTransform& pose, btScalar& fraction, btVector3& normal, btVector3& point) {
  const btVector3 core = box.getHalfExtentsWithoutMargin();
  const btScalar margin = box.getMargin();
  const btScalar reach = radius + margin;
  const btTransform inv = pose.inverse();
  const btVector3 o = inv * from;
  const btVector3 d = inv.getBasis() * (to - from);
  auto closest = [&core](const btVector3& p) {
    return btVector3(btClamped(p.x(), -core.x(), core.x()), btClamped(p.y(), -core.y(), core.y()),
                     btClamped(p.z(), -core.z(), core.z()));
  };
  auto answer = [&](btScalar t, const btVector3& at) {
    const btVector3 q = closest(at);
    btVector3 n = at - q;
    if (n.length2() < SIMD_EPSILON * SIMD_EPSILON) return false;
    n.normalize();
    fraction = t;
    normal = pose.getBasis() * n;
    point = pose * (q + n * margin);
    return true;
  };
  const btVector3 q0 = closest(o);
  const btScalar start2 = (o - q0).length2();
  if (start2 == 0.0f) {
    // The centre is inside the core: out through the nearest face, at once if moving in.
    int face = 0;
    for (int i = 1; i < 3; ++i)
      if (core[i] - btFabs(o[i]) < core[face] - btFabs(o[face])) face = i;
    btVector3 n(0, 0, 0);
    n[face] = o[face] < 0.0f ? -1.0f : 1.0f;
    if (!(-d.dot(n) > SIMD_EPSILON)) return false;
    btVector3 onFace = o;
    onFace[face] = n[face] * (core[face] + margin);
    fraction = 0.0f;
    normal = pose.getBasis() * n;
    point = pose * onFace;
    return true;
  }
  if (start2 < reach * reach) {  // in the margins: a hit at once if moving in
    const btVector3 n = (o - q0) / btSqrt(start2);
    return -d.dot(n) > SIMD_EPSILON && answer(0.0f, o);
  }
  // The box grown by the reach on every side; its entry point tells the region of the rounded box met.
  btScalar enter = 0.0f, leave = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const btScalar lo = -core[i] - reach, hi = core[i] + reach;
    if (btFabs(d[i]) < SIMD_EPSILON) {
      if (o[i] < lo || o[i] > hi) return false;
      continue;
    }
    btScalar t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  const btVector3 p = o + d * enter;
  int outside = 0;
  for (int i = 0; i < 3; ++i) outside += btFabs(p[i]) > core[i] ? 1 : 0;
  if (outside <= 1) return answer(enter, p);  // a face
  // An edge or a corner: the capsules of the edges there (one edge, or the three meeting at the corner).
  const btVector3 corner(p.x() > 0 ? core.x() : -core.x(), p.y() > 0 ? core.y() : -core.y(),
                         p.z() > 0 ? core.z() : -core.z());
  btScalar best = 2.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const bool across = btFabs(p[axis]) > core[axis];
    if (outside == 2 && across) continue;  // an edge runs along the one axis p is within
    btVector3 other = corner;
    other[axis] = -corner[axis];
    btScalar t;
    if (SegmentCapsule(o, d, corner, other, reach, t) && t < best) best = t;
  }
  return best <= 1.0f && answer(best, o + d * best);
}

// One candidate of a sphere cast: boxes (most colliders) exactly and cheaply, other shapes by Bullet.
void SweepSphere(const btSphereShape& sphere, const btTransform& from, const btTransform& to, btCollisionObject* object,
                 const btCollisionShape* shape, const btTransform& pose, btCollisionWorld::ConvexResultCallback& cb) {
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
    btCollisionWorld::objectQuerySingle(&sphere, from, to, object, shape, pose, cb, 0);
    return;
  }
  btScalar fraction;
  btVector3 normal, point;
  if (!SweepSphereBox(sphere.getRadius(), from.getOrigin(), to.getOrigin(), *static_cast<const btBoxShape*>(shape),
                      pose, fraction, normal, point) ||
      fraction >= cb.m_closestHitFraction)
    return;
  btCollisionWorld::LocalConvexResult result(object, nullptr, normal, point, fraction);
  cb.addSingleResult(result, true);
}

// The broadphase walk of a sphere cast, as btCollisionWorld::convexSweepTest makes it, each candidate
// swept by SweepSphere.
struct SphereSweepWalk : btBroadphaseRayCallback {
  const btSphereShape& sphere;
  const btTransform& from;
  const btTransform& to;
  ConvexCallback& cb;
  SphereSweepWalk(const btSphereShape& s, const btTransform& f, const btTransform& t, ConvexCallback& c)
      : sphere(s), from(f), to(t), cb(c) {
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const btVector3 dir = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(path);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == 0.0f) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (cb.needsCollision(object->getBroadphaseHandle()))
      SweepSphere(sphere, from, to, object, object->getCollisionShape(), object->getWorldTransform(), cb);
    return true;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                           RaycastHit* hit) {
  Impl& w = *_impl;
  w.PrepareQueries();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  ClosestRayCallback cb;
  cb.Begin(&w, layerMask, triggers);
  btVector3 from = ToBt(ray.origin);
  btVector3 to = ToBt(ray.origin + glm::normalize(ray.direction) * length);
  w.world->rayTest(from, to, cb);
  RayThroughStale(w, from, to, cb);
  if (!cb.collider) return false;
  if (hit) {
    *hit = RaycastHit{};
    hit->distance = float(cb.m_closestHitFraction) * length;
    hit->point = ToGlm(from.lerp(to, cb.m_closestHitFraction));
    hit->normal = Unit(cb.normal);
    hit->collider = cb.collider->collider;
  }
  return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                             std::vector<RaycastHit>& out, size_t limit) {
  out.clear();
  Impl& w = *_impl;
  w.PrepareQueries();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f) || limit == 0) return 0;
  float length = std::min(maxDistance, kMaxQueryDistance);
  RayCallback cb;
  cb.Begin(&w, layerMask, triggers);
  cb.limit = limit;
  cb.from = ToBt(ray.origin);
  cb.to = ToBt(ray.origin + glm::normalize(ray.direction) * length);
  cb.length = length;
  cb.hits = &out;
  w.world->rayTest(cb.from, cb.to, cb);
  RayThroughStale(w, cb.from, cb.to, cb);
  return int(out.size());
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers, RaycastHit* hit) {
  Impl& w = *_impl;
  w.PrepareQueries();
  if (glm::length(ray.direction) < 1e-6f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
  float length = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  ConvexCallback cb;
  cb.Begin(&w, layerMask, triggers);
  cb.length = length;
  btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(ray.origin + glm::normalize(ray.direction) * length));
  btVector3 lo, hi;
  sphere.getAabb(btTransform::getIdentity(), lo, hi);
  SphereSweepWalk walk(sphere, from, to, cb);
  w.broadphase->rayTest(from.getOrigin(), to.getOrigin(), walk, lo, hi);
  btVector3 r(radius, radius, radius);
  ForStale(w, cb, Lower(from.getOrigin(), to.getOrigin()) - r, Upper(from.getOrigin(), to.getOrigin()) + r,
             [&](const Impl::QueryCollider& q) { SweepSphere(sphere, from, to, &w.queryObject, q.shape, q.pose, cb); });
  if (!cb.found) return false;
  if (hit) *hit = cb.hit;
  return true;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>& out, size_t limit) {
  out.clear();
  Impl& w = *_impl;
  w.PrepareQueries();
  if (!(radius >= 0.0f) || limit == 0) return 0;
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.Begin(&w, layerMask, triggers);
  cb.query = &query;
  cb.limit = limit;
  cb.out = &out;
  w.world->contactTest(&query, cb);
  btVector3 r(radius, radius, radius);
  ForStale(w, cb, ToBt(center) - r, ToBt(center) + r,
             [&](const Impl::QueryCollider&) { w.world->contactPairTest(&query, &w.queryObject, cb); });
  return int(out.size());
}

}  // namespace engine
