#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <string>

#include <LinearMath/btAabbUtil2.h>

#include "engine/core/Log.h"

namespace engine {

// Child pairs inside compound shapes: exact per-collider filtering (layers and ignored pairs).
bool ChildPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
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

// Broadphase pairs come from bounds fattened for motion, and Bullet runs a full narrow test (GJK for two
// plain shapes) on each of them every tick. A pair whose shapes' bounds at their current poses are apart
// is skipped and its narrow state (points from earlier ticks) dropped: what a compound does for each pair
// of its children, so a body whose shape is one plain shape gets the same culling.
namespace {

// Ticks of any world in this process: a body's kept bounds are from the tick with the same number.
uint64_t narrowPhaseTick = 0;

// A body is in several pairs: its bounds are worked out once a tick (poses do not change in the narrow phase).
void TickBounds(const btCollisionObject* o, const btVector3*& lo, const btVector3*& hi) {
  auto* rec = static_cast<BodyRec*>(o->getUserPointer());
  if (rec->boundsTick != narrowPhaseTick) {
    o->getCollisionShape()->getAabb(o->getWorldTransform(), rec->boundsLo, rec->boundsHi);
    rec->boundsTick = narrowPhaseTick;
  }
  lo = &rec->boundsLo;
  hi = &rec->boundsHi;
}

}  // namespace

void BeginNarrowPhase() { ++narrowPhaseTick; }

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btVector3 *lo0, *hi0, *lo1, *hi1;
  TickBounds(o0, lo0, hi0);  // every object in the pair cache is a body of ours (queries use none)
  TickBounds(o1, lo1, hi1);
  if (TestAabbAgainstAabb2(*lo0, *hi0, *lo1, *hi1)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();  // its manifold goes with it
  dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

namespace {

// Contacts closer than this count as touching (Bullet keeps points a little apart as well).
constexpr float kContactSlop = 0.01f;

}  // namespace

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
      BodyRec* ba = swap ? b1 : b0;
      BodyRec* bb = swap ? b0 : b1;
      ContactSample& s = samples.emplace_back();
      s.a = swap ? c1 : c0;
      s.b = swap ? c0 : c1;
      s.key = PairKey{s.a->id, s.b->id};
      s.sequence = uint32_t(samples.size());
      auto vel = [](BodyRec* r) { return r->isDynamic() ? r->preVelocity : (r->bt ? ToGlm(r->bt->getLinearVelocity()) : glm::vec3(0.0f)); };
      s.relativeVelocity = vel(bb) - vel(ba);
      // Bullet's normal points from body 1 toward body 0.
      s.normal = ToGlm(pt.m_normalWorldOnB);
      if (swap) s.normal = -s.normal;  // now from b toward a
      s.point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      s.separation = pt.getDistance();
      s.impulse = float(pt.getAppliedImpulse());
    }
  }
}

void PhysicsWorld::Impl::GatherContacts() {
  // In place (std::sort needs no buffer); the sequence keeps each pair's points in manifold order.
  std::sort(samples.begin(), samples.end(), [](const ContactSample& x, const ContactSample& y) {
    if (!(x.key == y.key)) return x.key < y.key;
    return x.sequence < y.sequence;
  });
  stepContacts.clear();
  for (const ContactSample& s : samples) {
    if (stepContacts.empty() || !(stepContacts.back().key == s.key)) {
      PairContact& pc = stepContacts.emplace_back();
      pc.key = s.key;
      pc.a = s.a->collider;
      pc.b = s.b->collider;
      pc.rbA = s.a->owner;
      pc.rbB = s.b->owner;
      pc.trigger = s.a->collider->isTrigger() || s.b->collider->isTrigger();
      pc.relativeVelocity = s.relativeVelocity;
    }
    PairContact& pc = stepContacts.back();
    if (pc.pointCount < PairContact::MAX_POINTS) pc.points[pc.pointCount++] = {s.point, s.normal, s.separation};
    pc.impulse += s.normal * s.impulse;
  }
  samples.clear();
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
  col.contacts.reserve(pc.pointCount);
  for (size_t i = 0; i < pc.pointCount; ++i) {
    ContactPoint cp;
    cp.point = pc.points[i].point;
    cp.normal = forA ? pc.points[i].normal : -pc.points[i].normal;
    cp.separation = pc.points[i].separation;
    cp.thisCollider = col.thisCollider;
    cp.otherCollider = col.collider;
    col.contacts.push_back(cp);
  }
  return col;
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  // Both lists are sorted by key: one walk finds the pairs that began (in key order) and ended.
  events.clear();
  auto walk = [this](const std::vector<PairContact>& from, const std::vector<PairContact>& against, bool enter) {
    auto other = against.begin();
    for (const PairContact& pc : from) {
      while (other != against.end() && other->key < pc.key) ++other;
      if (other == against.end() || !(other->key == pc.key)) events.push_back({&pc, enter});
    }
  };
  walk(stepContacts, previousContacts, true);
  walk(previousContacts, stepContacts, false);
  // Callbacks may query and change the world but start no step, so both lists stay as they are until
  // the last event is delivered.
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
        if (!e.enter) {  // an exit carries no contact
          col.contacts.clear();
          col.relativeVelocity = glm::vec3(0.0f);
          col.impulse = glm::vec3(0.0f);
        }
        auto call = [&](Behaviour* b) {
          if (e.enter) b->OnCollisionEnter(col);
          else b->OnCollisionExit(col);
        };
        Deliver(own, call);
        Deliver(rbNode, call);
      }
    }
  }
  events.clear();
  std::swap(previousContacts, stepContacts);
  stepContacts.clear();
  // Pairs whose colliders are gone end silently.
  std::erase_if(previousContacts, [](const PairContact& pc) { return !pc.a || !pc.b; });
}

}  // namespace engine
