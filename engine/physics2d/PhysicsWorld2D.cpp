/*
 * Mirrors the enabled Rigidbody2D and Collider2D components into a Box2D world and steps it in the
 * fixed-step phase. Registration and property changes only mark records; Box2D bodies are built
 * from them at the next step, or earlier when a query or force goes through Ready. A step runs
 * Sync (node poses in), the Box2D step, WriteBack (poses out to the nodes) and Dispatch (buffered
 * contacts to the behaviours), in that order. The component methods at the end forward to the
 * world while registered and otherwise mostly work on their own fields.
 */
#include "engine/physics2d/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <box2d/box2d.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace engine {

namespace {
b2Vec2 ToB2(const glm::vec2& v) { return b2Vec2(v.x, v.y); }
glm::vec2 ToGlm(const b2Vec2& v) { return glm::vec2(v.x, v.y); }
// Angle in radians, within [-pi, pi], of the node's x axis as seen in the xy plane. A quarter turn
// about z takes (1, 0) to (0, 1), giving atan2(1, 0) = 1.57.
float ZAngle(const Node* n) {
  glm::vec3 right = n->rotation() * glm::vec3(1, 0, 0);
  return std::atan2(right.y, right.x);
}
// Null when there is no current engine or no 2D world in it, so callers have to test the result;
// components can be disabled or destroyed at such a time.
PhysicsWorld2D* World2D() {
  Engine* e = Engine::TryCurrent();
  return e ? e->TryService<PhysicsWorld2D>() : nullptr;
}
}  // namespace

struct Body2D;
// World-side record of one registered collider. Fixtures carry its address as user data, so it has
// to stay put for as long as its fixture exists. `body` is null until Attach assigns one.
struct Collider2DRec {
  Collider2D* collider = nullptr;
  Body2D* body = nullptr;
  b2Fixture* fixture = nullptr;
};
// One Box2D body with the colliders that shape it. `bodies` owns the record if it has a
// Rigidbody2D, `loose` if not; the collider pointers are not owning.
struct Body2D {
  Rigidbody2D* rb = nullptr;  // null: a static body for one collider
  Node* node = nullptr;
  b2Body* body = nullptr;
  std::vector<Collider2DRec*> colliders;
  // Transform version of the node when body and node last agreed; a different value in Sync means
  // that the node was moved since.
  uint64_t version = 0;
  bool dirty = true;
  // Node pose at the last sync (angle in radians), from which a kinematic body's next velocity is
  // derived.
  glm::vec2 kinLast{0.0f};
  float kinLastAngle = 0.0f;
};

struct PhysicsWorld2D::Impl : b2ContactListener {
  Engine& engine;
  std::unique_ptr<b2World> world;
  std::unordered_map<Rigidbody2D*, std::unique_ptr<Body2D>> bodies;
  std::vector<std::unique_ptr<Body2D>> loose;
  std::unordered_map<Collider2D*, std::unique_ptr<Collider2DRec>> colliders;
  // Set when a body or collider registers or a body leaves: any of these can change which body a
  // collider belongs to.
  bool attachDirty = false;
  int phase = 0;
  float stepDt = 0.02f;

  // A contact change kept for Dispatch. It holds Refs because a callback for an earlier event may
  // destroy the objects named in a later one.
  struct Event {
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> ra, rb;
    bool begin;
    bool trigger;
    glm::vec2 relative{0.0f};  // vB - vA
    glm::vec2 normal{0.0f};    // from A to B
    std::vector<glm::vec2> points;
  };
  std::vector<Event> events;

  explicit Impl(Engine& e) : engine(e) {}

  Collider2DRec* RecOf(b2Fixture* f) const { return reinterpret_cast<Collider2DRec*>(f->GetUserData().pointer); }

  // Box2D calls this in the middle of a step, when its world is locked against changes, and also
  // while a fixture or body is being destroyed. So it only copies what the callbacks will need.
  void Record(b2Contact* contact, bool begin) {
    Collider2DRec* a = RecOf(contact->GetFixtureA());
    Collider2DRec* b = RecOf(contact->GetFixtureB());
    if (!a || !b) return;
    Event e;
    e.a = a->collider;
    e.b = b->collider;
    e.ra = a->body ? a->body->rb : nullptr;
    e.rb = b->body ? b->body->rb : nullptr;
    e.begin = begin;
    e.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    e.relative = ToGlm(contact->GetFixtureB()->GetBody()->GetLinearVelocity() - contact->GetFixtureA()->GetBody()->GetLinearVelocity());
    // Contact points and normal are taken only for the start of a solid contact; sensors have no
    // manifold points, and exits don't use them.
    if (begin && !e.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      e.normal = ToGlm(wm.normal);
      for (int i = 0; i < contact->GetManifold()->pointCount; ++i) e.points.push_back(ToGlm(wm.points[i]));
    }
    events.push_back(std::move(e));
  }
  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }

  // The nearest registered Rigidbody2D, starting at the collider's own node and going up. Disabled
  // ones are not in `bodies`, so the search passes over them to a higher one.
  Body2D* Desired(Collider2DRec* c) {
    for (Node* n = c->collider->node(); n; n = n->parent())
      for (auto* rb : n->GetComponents<Rigidbody2D>())
        if (bodies.count(rb)) return bodies[rb].get();
    return nullptr;
  }

  void DestroyFixture(Collider2DRec* c) {
    if (c->fixture && c->body && c->body->body) c->body->body->DestroyFixture(c->fixture);
    c->fixture = nullptr;
  }

  // Takes the collider off its body. The fixture goes first because destroying it needs c->body.
  // The body is marked dirty so that its mass is worked out again without this shape.
  void Detach(Collider2DRec* c) {
    Body2D* b = c->body;
    if (!b) return;
    DestroyFixture(c);
    std::erase(b->colliders, c);
    c->body = nullptr;
    b->dirty = true;
    // A standalone static body ends with its last collider. The erase frees the record, so `b`
    // must not be used after it.
    if (!b->rb && b->colliders.empty()) {
      if (b->body) world->DestroyBody(b->body);
      b->body = nullptr;
      std::erase_if(loose, [b](const std::unique_ptr<Body2D>& x) { return x.get() == b; });
    }
  }

  // Puts each collider under the body that Desired names, or under a static body of its own.
  // Nothing is created in Box2D here: the records touched are left dirty for Rebuild.
  void Attach() {
    if (!attachDirty) return;
    attachDirty = false;
    for (auto& [col, rec] : colliders) {
      Body2D* want = Desired(rec.get());
      if (want) {
        if (rec->body == want) continue;
        Detach(rec.get());
        rec->body = want;
        want->colliders.push_back(rec.get());
        want->dirty = true;
      } else {
        // Already standalone; keeping the record avoids destroying and recreating its body each
        // time some other component registers.
        if (rec->body && !rec->body->rb) continue;
        Detach(rec.get());
        auto b = std::make_unique<Body2D>();
        b->node = col->node();
        b->colliders.push_back(rec.get());
        rec->body = b.get();
        loose.push_back(std::move(b));
      }
    }
  }

  // Replaces the Box2D body with a new one made from the current component fields and node poses.
  // Velocities are carried over from the old body, or at the first build from the component, which
  // stores its angular velocity in degrees.
  void Rebuild(Body2D* b) {
    b->dirty = false;
    glm::vec2 v(0.0f);
    float w = 0.0f;
    if (b->body) {
      v = ToGlm(b->body->GetLinearVelocity());
      w = b->body->GetAngularVelocity();
      // DestroyBody frees the fixtures along with the body, so these pointers would dangle.
      for (Collider2DRec* c : b->colliders) c->fixture = nullptr;
      world->DestroyBody(b->body);
    } else if (b->rb) {
      v = b->rb->_velocity;
      w = glm::radians(b->rb->_angularVelocity);
    }
    b2BodyDef def;
    glm::vec3 p = b->node->position();
    def.position = b2Vec2(p.x, p.y);
    def.angle = ZAngle(b->node);
    def.type = !b->rb ? b2_staticBody
               : b->rb->_bodyType == RigidbodyType2D::Dynamic ? b2_dynamicBody
               : b->rb->_bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                : b2_staticBody;
    def.userData.pointer = reinterpret_cast<uintptr_t>(b);
    if (b->rb) {
      def.gravityScale = b->rb->_gravityScale;
      def.linearDamping = b->rb->_drag;
      def.angularDamping = b->rb->_angularDrag;
      def.fixedRotation = b->rb->_freezeRotation;
      def.linearVelocity = ToB2(v);
      def.angularVelocity = w;
      // Continuous collision against other moving bodies too, so that fast bodies don't pass
      // through each other between two steps.
      def.bullet = true;
    }
    b->body = world->CreateBody(&def);
    glm::quat inv = glm::inverse(b->node->rotation());
    for (Collider2DRec* c : b->colliders) {
      Node* cn = c->collider->node();
      glm::vec3 scale = glm::abs(cn->lossyScale());
      // The collider's centre in the body's frame: take the world offset from the body and undo
      // the body's rotation. With the body at (10, 0) turned by 90 degrees, a collider centred at
      // (10, 2) is offset by (0, 2), which becomes (2, 0).
      glm::vec3 center = inv * (cn->TransformPoint(glm::vec3(c->collider->offset(), 0.0f)) - p);
      float angle = ZAngle(cn) - def.angle;
      b2FixtureDef fd;
      fd.friction = c->collider->friction();
      fd.restitution = c->collider->bounciness();
      fd.isSensor = c->collider->isTrigger();
      // A provisional density that weights the shapes by area; for dynamic bodies the total is
      // scaled to the component's mass below.
      fd.density = 1.0f;
      fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
      if (auto* box = dynamic_cast<BoxCollider2D*>(c->collider)) {
        b2PolygonShape shape;
        // Half extents: size 2 at scale 0.5 gives 0.5. The floor of 0.005 keeps a zero size or
        // scale from producing a degenerate polygon.
        glm::vec2 half = glm::max(glm::abs(box->size()) * glm::vec2(scale) * 0.5f, glm::vec2(0.005f));
        shape.SetAsBox(half.x, half.y, b2Vec2(center.x, center.y), angle);
        fd.shape = &shape;
        c->fixture = b->body->CreateFixture(&fd);
      } else if (auto* circle = dynamic_cast<CircleCollider2D*>(c->collider)) {
        b2CircleShape shape;
        // The larger axis scale applies, so the shape stays a circle: radius 0.5 at scale (2, 1)
        // gives 1.0.
        shape.m_radius = std::max(0.005f, std::abs(circle->radius()) * std::max(scale.x, scale.y));
        shape.m_p = b2Vec2(center.x, center.y);
        fd.shape = &shape;
        c->fixture = b->body->CreateFixture(&fd);
      }
    }
    if (b->rb && def.type == b2_dynamicBody) {
      b2MassData md;
      b->body->GetMassData(&md);
      float mass = std::max(b->rb->_mass, 1e-4f);
      float ratio = md.mass > 0 ? mass / md.mass : 1.0f;
      b2Vec2 center = b->rb->_customCenterOfMass ? ToB2(b->rb->_centerOfMass) : md.center;
      // Box2D states inertia about the body's origin. Subtracting m x d^2 moves it to the centre
      // of mass, where it scales with the mass. A centred 2 x 1 box has mass 2 and inertia 0.833;
      // for a mass of 6 the ratio is 3 and the inertia 2.5. Without any computed mass, a tenth of
      // the mass stands in.
      float inertiaAboutCenter = md.mass > 0 ? (md.I - md.mass * md.center.LengthSquared()) * ratio : mass * 0.1f;
      md.mass = mass;
      md.center = center;
      // Shifted back to the origin, now from the chosen centre: with the box above and a custom
      // centre at (1, 0), 2.5 + 6 x 1 = 8.5.
      md.I = inertiaAboutCenter + mass * center.LengthSquared();
      b->body->SetMassData(&md);
    }
    // The new body stands at the node's pose, so the next sync must see neither a teleport nor any
    // kinematic motion.
    b->version = b->node->transformVersion();
    b->kinLast = glm::vec2(p);
    b->kinLastAngle = def.angle;
  }

  // Brings Box2D up to date before a step. Attach comes first since it marks bodies dirty, then
  // the rebuilds, then the poses. dt must be positive because velocities are divided by it.
  void Sync(float dt) {
    Attach();
    for (auto& [rb, b] : bodies)
      if (b->dirty) Rebuild(b.get());
    for (auto& b : loose)
      if (b->dirty) Rebuild(b.get());
    auto sync = [&](Body2D* b) {
      if (!b->body) return;
      uint64_t version = b->node->transformVersion();
      glm::vec3 p = b->node->position();
      float angle = ZAngle(b->node);
      if (b->body->GetType() == b2_kinematicBody) {
        // Velocity from the node's motion since the last step; the body reaches the pose in this step.
        glm::vec2 target(p);
        // A node moved by 0.1 with dt 0.02 gives 5 units per second.
        b->body->SetLinearVelocity(ToB2((target - b->kinLast) / dt));
        // Takes the short way round: from 179 to -179 degrees the difference is -358, which wraps
        // to +2, so the body doesn't spin almost a full turn backwards.
        float da = angle - b->kinLastAngle;
        while (da > 3.14159265f) da -= 6.2831853f;
        while (da < -3.14159265f) da += 6.2831853f;
        b->body->SetAngularVelocity(da / dt);
        b->kinLast = target;
        b->kinLastAngle = angle;
        b->version = version;
        return;
      }
      // An unmoved node leaves its body alone, which also lets a sleeping body go on sleeping.
      if (version == b->version) return;
      b->version = version;
      // A teleport: SetTransform leaves the velocity as it is. The body is woken because it may no
      // longer be at rest in the new place.
      b->body->SetTransform(b2Vec2(p.x, p.y), angle);
      b->body->SetAwake(true);
    };
    for (auto& [rb, b] : bodies) sync(b.get());
    for (auto& b : loose) sync(b.get());
  }

  void WriteBack() {
    for (auto& [rb, b] : bodies) {
      if (!b->body) continue;
      // Sleeping bodies haven't moved, so their nodes are not written. Depth and the x and y
      // angles stay the node's own, as the simulation knows only x, y and the turn about z.
      if (b->body->GetType() == b2_dynamicBody && b->body->IsAwake()) {
        b2Vec2 p = b->body->GetPosition();
        glm::vec3 old = b->node->position();
        glm::vec3 euler = b->node->eulerAngles();
        b->node->SetPosition({p.x, p.y, old.z});
        b->node->SetEulerAngles({euler.x, euler.y, glm::degrees(b->body->GetAngle())});
      } else if (b->body->GetType() == b2_kinematicBody) {
        // The node leads: put the body exactly on it.
        glm::vec3 p = b->node->position();
        b->body->SetTransform(b2Vec2(p.x, p.y), ZAngle(b->node));
      }
    }
    // Runs after all the writes, so that Sync doesn't take this step's own changes for a move by
    // game code, even where writing one node alters the version of another.
    for (auto& [rb, b] : bodies) b->version = b->node->transformVersion();
  }

  void Dispatch() {
    // Callbacks may destroy bodies or colliders, which records new events. Those go into the
    // emptied member and wait for the next Dispatch instead of growing the list under iteration.
    std::vector<Event> list = std::move(events);
    events.clear();
    auto deliver = [](Node* node, const std::function<void(Behaviour*)>& call) {
      if (!node || !node->IsAlive() || !node->activeInHierarchy()) return;
      for (Component* c : node->components())
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->IsAlive()) {
          // A std::exception from one behaviour is logged, and the remaining ones still get their
          // call.
          try {
            call(b);
          } catch (const std::exception& ex) {
            Log::Error(std::string("2D contact callback on \"") + node->name + "\" failed: " + ex.what());
          }
        }
    };
    // Each event is told to both sides, with `self` and `other` swapped. Triggers report start and
    // end, solid contacts only their start.
    for (const Event& e : list) {
      for (int side = 0; side < 2; ++side) {
        Collider2D* self = (side == 0 ? e.a : e.b).Get();
        Collider2D* other = (side == 0 ? e.b : e.a).Get();
        if (!self || !other) continue;
        Rigidbody2D* rb = (side == 0 ? e.ra : e.rb).Get();
        // Null when the body sits on the collider's own node, whose behaviours would otherwise be
        // called twice.
        Node* rbNode = rb && rb->node() != self->node() ? rb->node() : nullptr;
        Ref<Collider2D> otherRef(other);
        if (e.trigger) {
          auto call = [&](Behaviour* b) {
            // Tested at each call, as the behaviour called just before may have destroyed the
            // other collider.
            if (!otherRef) return;
            if (e.begin) b->OnTriggerEnter2D(otherRef.Get());
            else b->OnTriggerExit2D(otherRef.Get());
          };
          deliver(self->node(), call);
          deliver(rbNode, call);
        } else if (e.begin) {
          Collision2D col;
          col.collider = other;
          col.otherCollider = self;
          col.rigidbody = side == 0 ? e.rb : e.ra;
          col.otherRigidbody = side == 0 ? e.ra : e.rb;
          // The event stores B minus A, which is "other minus this" for side A and has to be
          // negated for side B. The normal points from A to B, so there the flip falls on side A.
          col.relativeVelocity = side == 0 ? e.relative : -e.relative;
          glm::vec2 n = side == 0 ? -e.normal : e.normal;  // toward this side
          for (const glm::vec2& p : e.points) col.contacts.push_back({p, n});
          auto call = [&](Behaviour* b) { b->OnCollisionEnter2D(col); };
          deliver(self->node(), call);
          deliver(rbNode, call);
        }
      }
    }
  }
};

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : _impl(std::make_unique<Impl>(engine)) {
  glm::vec3 g = engine.settings().gravity;
  _impl->world = std::make_unique<b2World>(b2Vec2(g.x, g.y));
  _impl->world->SetContactListener(_impl.get());
  _impl->phase = engine.AddPhaseCallback(FramePhase::FixedStep, 10, [this] { Step(Time::fixedDeltaTime()); });
}

// Components can outlive the world. With their slots cleared they fall back to their own fields
// and don't try to unregister.
PhysicsWorld2D::~PhysicsWorld2D() {
  _impl->engine.RemovePhaseCallback(_impl->phase);
  for (auto& [rb, b] : _impl->bodies) rb->_slot = nullptr;
  for (auto& [c, rec] : _impl->colliders) c->_slot = nullptr;
  _impl->world->SetContactListener(nullptr);
}

void PhysicsWorld2D::Step(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps; infinity is
  // caught by the second test.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  _impl->stepDt = dt;
  _impl->Sync(dt);
  // 8 velocity and 3 position iterations.
  _impl->world->Step(dt, 8, 3);
  _impl->WriteBack();
  _impl->Dispatch();
}

void PhysicsWorld2D::Register(Rigidbody2D* body) {
  if (_impl->bodies.count(body)) return;
  auto b = std::make_unique<Body2D>();
  b->rb = body;
  b->node = body->node();
  body->_slot = b.get();
  _impl->bodies[body] = std::move(b);
  // Colliders on or below this node may have to move here from a static body or from a body higher
  // up.
  _impl->attachDirty = true;
}

void PhysicsWorld2D::Unregister(Rigidbody2D* body) {
  auto it = _impl->bodies.find(body);
  if (it == _impl->bodies.end()) return;
  Body2D* b = it->second.get();
  if (b->body) {
    // Saved on the component, so that a body disabled and enabled again resumes with the same
    // motion when Rebuild reads the fields.
    body->_velocity = ToGlm(b->body->GetLinearVelocity());
    body->_angularVelocity = glm::degrees(b->body->GetAngularVelocity());
    // Cleared before DestroyBody, which reports the end of touching contacts while it runs; the
    // events recorded then name no Rigidbody2D for this side.
    for (Collider2DRec* c : b->colliders) c->fixture = nullptr, c->body = nullptr;
    _impl->world->DestroyBody(b->body);
  }
  // Also covers a record whose Box2D body was never built. The next Attach finds these colliders a
  // new body.
  for (Collider2DRec* c : b->colliders) c->body = nullptr;
  body->_slot = nullptr;
  _impl->bodies.erase(it);
  _impl->attachDirty = true;
}

// Only a mark, so several setters in a row cost a single rebuild.
void PhysicsWorld2D::Changed(Rigidbody2D* body) {
  auto it = _impl->bodies.find(body);
  if (it != _impl->bodies.end()) it->second->dirty = true;
}

void PhysicsWorld2D::Register(Collider2D* collider) {
  if (_impl->colliders.count(collider)) return;
  auto rec = std::make_unique<Collider2DRec>();
  rec->collider = collider;
  collider->_slot = rec.get();
  _impl->colliders[collider] = std::move(rec);
  _impl->attachDirty = true;
}

void PhysicsWorld2D::Unregister(Collider2D* collider) {
  auto it = _impl->colliders.find(collider);
  if (it == _impl->colliders.end()) return;
  // Has to come before the erase, since Detach works on the record and the body's list still
  // points to it.
  _impl->Detach(it->second.get());
  collider->_slot = nullptr;
  _impl->colliders.erase(it);
}

void PhysicsWorld2D::Changed(Collider2D* collider) {
  auto it = _impl->colliders.find(collider);
  if (it != _impl->colliders.end() && it->second->body) it->second->body->dirty = true;
}

Rigidbody2D* PhysicsWorld2D::AttachedRigidbody(const Collider2D* collider) const {
  auto it = _impl->colliders.find(const_cast<Collider2D*>(collider));
  if (it == _impl->colliders.end()) return nullptr;
  // Settles pending changes first, so the answer is right even before the next step.
  _impl->Attach();
  return it->second->body ? it->second->body->rb : nullptr;
}

namespace {
// Returns the Box2D body with pending property and collider changes applied, or null if the
// component is not registered. This lets a velocity or force set right after enabling take effect
// without waiting for a step. Moves of the node are left to Sync.
b2Body* Ready(PhysicsWorld2D::Impl& impl, const Rigidbody2D* rb) {
  auto it = impl.bodies.find(const_cast<Rigidbody2D*>(rb));
  if (it == impl.bodies.end()) return nullptr;
  if (!it->second->body || it->second->dirty || impl.attachDirty) {
    impl.Attach();
    if (it->second->dirty) impl.Rebuild(it->second.get());
  }
  return it->second->body;
}
}  // namespace

glm::vec2 PhysicsWorld2D::Velocity(const Rigidbody2D* body) const {
  b2Body* b = Ready(*_impl, body);
  return b ? ToGlm(b->GetLinearVelocity()) : body->_velocity;
}
void PhysicsWorld2D::SetVelocity(Rigidbody2D* body, const glm::vec2& v) {
  // Stored before Ready, because a first build takes its starting velocity from this field.
  body->_velocity = v;
  if (b2Body* b = Ready(*_impl, body)) b->SetLinearVelocity(ToB2(v));
}
float PhysicsWorld2D::AngularVelocity(const Rigidbody2D* body) const {
  b2Body* b = Ready(*_impl, body);
  return b ? glm::degrees(b->GetAngularVelocity()) : body->_angularVelocity;
}
void PhysicsWorld2D::SetAngularVelocity(Rigidbody2D* body, float degrees) {
  body->_angularVelocity = degrees;
  if (b2Body* b = Ready(*_impl, body)) b->SetAngularVelocity(glm::radians(degrees));
}
glm::vec2 PhysicsWorld2D::LocalCenterOfMass(const Rigidbody2D* body) const {
  b2Body* b = Ready(*_impl, body);
  return b ? ToGlm(b->GetLocalCenter()) : body->_centerOfMass;
}
glm::vec2 PhysicsWorld2D::WorldCenterOfMass(const Rigidbody2D* body) const {
  b2Body* b = Ready(*_impl, body);
  return b ? ToGlm(b->GetWorldCenter()) : glm::vec2(body->node()->TransformPoint(glm::vec3(body->_centerOfMass, 0)));
}
void PhysicsWorld2D::AddForce(Rigidbody2D* body, const glm::vec2& force, ForceMode2D mode) {
  b2Body* b = Ready(*_impl, body);
  if (!b || b->GetType() != b2_dynamicBody) return;
  // An impulse changes the velocity at once: 6 on a mass of 2 adds 3. A force builds up until the
  // next step and acts over it: 100 on a mass of 2 for 0.02 s adds 1. `true` wakes the body.
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(ToB2(force), true);
  else b->ApplyForceToCenter(ToB2(force), true);
}
void PhysicsWorld2D::AddTorque(Rigidbody2D* body, float torque, ForceMode2D mode) {
  b2Body* b = Ready(*_impl, body);
  if (!b || b->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(torque, true);
  else b->ApplyTorque(torque, true);
}

// ---------------------------------------------------------------- components

Rigidbody2D::~Rigidbody2D() {
  // The slot is set only while registered, so a component already disabled has nothing to undo.
  if (_slot)
    if (auto* w = World2D()) w->Unregister(this);
}
void Rigidbody2D::OnEnable() { Engine::Current().Service<PhysicsWorld2D>().Register(this); }
void Rigidbody2D::OnDisable() {
  if (auto* w = World2D()) w->Unregister(this);
}
// While unregistered nothing needs marking: a new record starts dirty and its first Rebuild reads
// all the fields.
void Rigidbody2D::Changed() {
  if (_slot)
    if (auto* w = World2D()) w->Changed(this);
}
void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  _bodyType = type;
  Changed();
}
void Rigidbody2D::SetMass(float value) {
  _mass = std::max(value, 1e-4f);
  Changed();
}
void Rigidbody2D::SetGravityScale(float value) {
  _gravityScale = value;
  Changed();
}
void Rigidbody2D::SetDrag(float value) {
  // Negative damping would speed the body up.
  _drag = std::max(0.0f, value);
  Changed();
}
void Rigidbody2D::SetAngularDrag(float value) {
  _angularDrag = std::max(0.0f, value);
  Changed();
}
void Rigidbody2D::SetFreezeRotation(bool value) {
  _freezeRotation = value;
  Changed();
}
glm::vec2 Rigidbody2D::velocity() const {
  auto* w = World2D();
  return w && _slot ? w->Velocity(this) : _velocity;
}
void Rigidbody2D::SetVelocity(const glm::vec2& v) {
  if (auto* w = World2D(); w && _slot) w->SetVelocity(this, v);
  else _velocity = v;
}
float Rigidbody2D::angularVelocity() const {
  auto* w = World2D();
  return w && _slot ? w->AngularVelocity(this) : _angularVelocity;
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (auto* w = World2D(); w && _slot) w->SetAngularVelocity(this, degreesPerSecond);
  else _angularVelocity = degreesPerSecond;
}
glm::vec2 Rigidbody2D::centerOfMass() const {
  auto* w = World2D();
  return w && _slot ? w->LocalCenterOfMass(this) : _centerOfMass;
}
void Rigidbody2D::SetCenterOfMass(const glm::vec2& local) {
  _centerOfMass = local;
  _customCenterOfMass = true;
  Changed();
}
glm::vec2 Rigidbody2D::worldCenterOfMass() const {
  auto* w = World2D();
  return w && _slot ? w->WorldCenterOfMass(this) : glm::vec2(node()->TransformPoint(glm::vec3(_centerOfMass, 0)));
}
// Read from the node, so a move made by game code shows at once, before the body has followed.
glm::vec2 Rigidbody2D::position() const { return glm::vec2(node()->position()); }
float Rigidbody2D::rotation() const { return glm::degrees(ZAngle(node())); }
void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode2D mode) {
  if (auto* w = World2D(); w && _slot) w->AddForce(this, force, mode);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (auto* w = World2D(); w && _slot) w->AddTorque(this, torque, mode);
}
// Moves only the node, keeping its depth. At the next Sync a dynamic body is placed there, while a
// kinematic one gets the velocity that takes it there within the step.
void Rigidbody2D::MovePosition(const glm::vec2& p) {
  glm::vec3 old = node()->position();
  node()->SetPosition({p.x, p.y, old.z});
}

Collider2D::~Collider2D() {
  if (_slot)
    if (auto* w = World2D()) w->Unregister(this);
}
void Collider2D::OnEnable() { Engine::Current().Service<PhysicsWorld2D>().Register(this); }
void Collider2D::OnDisable() {
  if (auto* w = World2D()) w->Unregister(this);
}
void Collider2D::Changed() {
  if (_slot)
    if (auto* w = World2D()) w->Changed(this);
}
void Collider2D::SetIsTrigger(bool value) {
  _isTrigger = value;
  Changed();
}
void Collider2D::SetOffset(const glm::vec2& value) {
  _offset = value;
  Changed();
}
// Null for a collider that is unregistered or stands alone on a static body.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  auto* w = World2D();
  return w && _slot ? w->AttachedRigidbody(this) : nullptr;
}
void BoxCollider2D::SetSize(const glm::vec2& value) {
  _size = value;
  // Marks the whole body that holds this collider, so its mass distribution follows the new size
  // as well.
  Changed();
}
void CircleCollider2D::SetRadius(float value) {
  _radius = value;
  Changed();
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Rigidbody2D, "Rigidbody2D");
ENGINE_REGISTER_COMPONENT(engine::BoxCollider2D, "BoxCollider2D");
ENGINE_REGISTER_COMPONENT(engine::CircleCollider2D, "CircleCollider2D");
