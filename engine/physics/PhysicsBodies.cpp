/*
 * Turns registered colliders and rigidbodies into Bullet bodies and carries node poses into them.
 * ApplyStructure handles structural changes: it attaches colliders to bodies, rebuilds the dirty
 * ones, refreshes properties, sorts the bodies and builds dirty joints last. SyncPoses then walks
 * the sorted list and moves, rescales or refilters bodies whose nodes changed, with SyncKinematic
 * deriving velocities for kinematic ones. Work is driven by dirty flags and by transform versions
 * remembered from the previous sync. A body's Bullet frame has its origin at the centre of mass,
 * not at the node, so comLocal must be current before any child transform is computed.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// A kinematic move faster than this in one step is a teleport, not a motion that pushes.
constexpr float kTeleportSpeed = 60.0f;
// In radians per second, about nine and a half turns; the linear limit above is in world units per
// second.
constexpr float kTeleportAngularSpeed = 60.0f;

// A rough volume that serves as a weight when CenterOfMass averages colliders. A capsule counts as
// a cylinder of its full height: radius 0.5 and height 2 at scale 1 give about 1.57. A mesh counts
// as its bounding box. The lower bound keeps flat or empty shapes from bringing the total weight
// to zero.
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

// Finds the nearest registered Rigidbody on the collider's node or its ancestors. A Rigidbody that
// is not registered is passed over and the search goes on upwards.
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
  // A trigger below a rigidbody still reports it as owner but gets no shared body: it comes back
  // as loose with a null result, so that it can have a body of its own that gives no contact
  // response.
  if (rb && !c->collider->isTrigger()) {
    *loose = false;
    return rigidbodies[rb].get();
  }
  *loose = true;
  return nullptr;
}

// The old body is marked dirty because its shape still includes this collider. If it was a loose
// body with no collider left, the last call destroys it, so pointers to it must not be used
// afterwards.
void PhysicsWorld::Impl::Detach(ColliderRec* c) {
  BodyRec* body = c->body;
  if (!body) return;
  std::erase(body->colliders, c);
  c->body = nullptr;
  c->childIndex = -1;
  body->dirty = true;
  DeleteLooseIfEmpty(body);
}

void PhysicsWorld::Impl::DeleteLooseIfEmpty(BodyRec* body) {
  // The body of a Rigidbody stays even without colliders; it can still move and hold joints.
  if (body->rb || !body->colliders.empty()) return;
  RemoveBody(body);
  std::erase_if(looseBodies, [body](const std::unique_ptr<BodyRec>& b) { return b.get() == body; });
  orderDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(BodyRec* body) {
  // Iterates over a copy so that the loop stays valid if DropConstraint edits the body's own list.
  for (JointRec* j : std::vector<JointRec*>(body->joints)) DropConstraint(j);
  body->joints.clear();
  // Joint records outlive the body. Clearing their pointers avoids dangling references, and the
  // dirty flag has ApplyStructure build them again.
  for (auto& [joint, rec] : joints) {
    if (rec->a == body) {
      rec->a = nullptr;
      rec->dirty = true;
    }
    if (rec->b == body) {
      rec->b = nullptr;
      rec->dirty = true;
    }
  }
  RemoveFromWorld(body);
  // Contacts of a removed body end silently, like those of a destroyed collider.
}

void PhysicsWorld::Impl::AttachColliders() {
  if (!attachDirty) return;
  attachDirty = false;
  for (auto& [collider, rec] : colliders) {
    Rigidbody* owner = nullptr;
    // Colliders whose attachment is already right are skipped, so their bodies need no rebuild.
    if (!AttachmentPending(rec.get(), &owner)) continue;
    bool loose = false;
    BodyRec* desired = DesiredBody(rec.get(), &owner, &loose);
    bool wantTrigger = collider->isTrigger();
    if (!loose) {
      Detach(rec.get());
      rec->body = desired;
      rec->owner = owner;
      desired->colliders.push_back(rec.get());
      // The shape is not changed here. ApplyStructure rebuilds dirty bodies after this pass, so a
      // body that gains several colliders is rebuilt once.
      desired->dirty = true;
    } else {
      Detach(rec.get());
      // Each loose collider gets a separate body placed on the collider's own node, with the
      // rigidbody above it, if there is one, kept as owner.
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

// The Bullet shape of a collider at `scale` for a body owned by `owner` (a mesh on a dynamic body is
// convex); a triangle mesh goes into `triangles`. `report` logs unusable meshes (once, from the step).
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(ColliderRec* c, const glm::vec3& scale,
                                                                Rigidbody* owner,
                                                                std::unique_ptr<btTriangleMesh>* triangles,
                                                                bool report) {
  ColliderShape s = c->collider->Shape();
  triangles->reset();
  std::unique_ptr<btCollisionShape> shape;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      // Bullet takes half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5). The
      // lower bound keeps a flat box from having zero thickness.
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
      // The radius follows the larger scale of the two axes across the capsule, so the cross
      // section stays round under uneven scaling.
      float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
      float r = std::max(1e-4f, std::abs(s.radius) * across);
      float h = std::max(std::abs(s.height) * scale[axis], 2.0f * r);
      // The height includes both caps, while Bullet wants the part between them. Radius 0.5 and
      // height 2 leave 1; height 0.5 is first raised to 1, which leaves 0 and thus a sphere.
      float cyl = std::max(0.0f, h - 2.0f * r);
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
      else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!s.mesh || s.mesh->vertices.empty()) {
        if (report)
          Log::Warning("MeshCollider on \"" + c->collider->node()->name + "\" has no mesh; it collides with nothing");
        break;
      }
      // A trigger is exempt because it sits in its own loose body, not in the dynamic one, so it
      // may keep its triangles.
      bool dynamicOwner = owner && !owner->isKinematic() && !c->collider->isTrigger();
      bool convex = s.convex || dynamicOwner;
      if (!s.convex && dynamicOwner && report)
        Log::Warning("MeshCollider on \"" + c->collider->node()->name +
                     "\": a non-convex mesh on a dynamic body is used as its convex hull");
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which the call after the loop then does once
        // for the whole hull.
        for (const auto& v : s.mesh->vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        shape = std::move(hull);
      } else {
        // Leaving the switch here returns a null shape, and Rebuild then builds the body without
        // this collider.
        if (s.mesh->indices.size() < 3) break;
        auto mesh = std::make_unique<btTriangleMesh>();
        const auto& vs = s.mesh->vertices;
        // Indices left over after the last full triple are ignored: 7 indices give 2 triangles.
        for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3) {
          uint32_t i0 = s.mesh->indices[i], i1 = s.mesh->indices[i + 1], i2 = s.mesh->indices[i + 2];
          // An index past the vertex list would read outside it, so that triangle is dropped and
          // the others are kept.
          if (i0 >= vs.size() || i1 >= vs.size() || i2 >= vs.size()) continue;
          mesh->addTriangle(ToBt(vs[i0] * scale), ToBt(vs[i1] * scale), ToBt(vs[i2] * scale));
        }
        if (mesh->getNumTriangles() == 0) break;
        // The Bullet shape refers to the triangle mesh without owning it. The mesh is therefore
        // handed to the caller, who must keep it for as long as the shape is in use.
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        *triangles = std::move(mesh);
      }
      break;
    }
  }
  // The user pointer leads from a Bullet shape back to its collider record.
  if (shape) shape->setUserPointer(c);
  return shape;
}

// Returns false when the collider yields no usable shape. The scale is remembered so that Rebuild
// and SyncPoses can tell when the shape is out of date.
bool PhysicsWorld::Impl::BuildShape(ColliderRec* c, const glm::vec3& scale) {
  c->shape = MakeShape(c, scale, c->owner, &c->triangles, true);
  c->triangleMesh = c->triangles != nullptr;
  c->builtScale = scale;
  c->shapeDirty = false;
  // The query copies were made for the previous shape or scale, so they are discarded along with
  // it.
  c->queryShape.reset();
  c->queryTriangles.reset();
  return c->shape != nullptr;
}



// Places the collider relative to the body's centre of mass in the body's rotation frame. For an
// unrotated body at (5, 0, 0) with comLocal (0, 1, 0), a collider centred at (5, 3, 0) lands at
// (0, 2, 0).
btTransform PhysicsWorld::Impl::ChildTransform(BodyRec* body, ColliderRec* c) const {
  Node* cn = c->collider->node();
  glm::vec3 centerWorld = cn->TransformPoint(c->collider->center());
  glm::quat rotWorld = cn->rotation();
  glm::quat bodyRot = body->node->rotation();
  glm::vec3 bodyOrigin = body->node->position() + bodyRot * body->comLocal;
  glm::quat inv = glm::inverse(bodyRot);
  return ToBt(inv * (centerWorld - bodyOrigin), inv * rotWorld);
}

// The centre of mass in the node's rotation frame (world units) of a body made of `colliders`.
glm::vec3 PhysicsWorld::Impl::CenterOfMass(const BodyRec* body, const std::vector<ColliderRec*>& colliders) const {
  // Bodies that are not dynamic use the node's own position as their origin.
  if (!body->isDynamic()) return glm::vec3(0.0f);
  if (!body->rb->_automaticCenterOfMass) return body->rb->_centerOfMass * AbsScale(body->node);
  glm::quat inv = glm::inverse(body->node->rotation());
  float total = 0.0f;
  glm::vec3 sum(0.0f);
  // Average of the collider centres weighted by volume: volumes 1 and 3 at x = 0 and x = 4 give 12
  // / 4 = 3. With no colliders the total stays 0 and the node's position is used.
  for (const ColliderRec* c : colliders) {
    Node* cn = c->collider->node();
    ColliderShape s = c->collider->Shape();
    float v = Volume(s, AbsScale(cn));
    glm::vec3 centerWorld = cn->TransformPoint(s.kind == ColliderShape::Kind::Mesh && s.mesh
                                                   ? c->collider->center() + s.mesh->bounds().center
                                                   : c->collider->center());
    sum += v * (inv * (centerWorld - body->node->position()));
    total += v;
  }
  return total > 0.0f ? sum / total : glm::vec3(0.0f);
}

// Gives the centre without applying pending changes. The stored value counts only while neither
// the body nor the attachments are dirty; otherwise it is worked out afresh, and the body itself
// is left unmodified.
glm::vec3 PhysicsWorld::Impl::CenterOfMassNow(const BodyRec* body) {
  if (body->bt && !body->dirty && !attachDirty) return body->comLocal;
  if (!attachDirty) return CenterOfMass(body, body->colliders);
  // The colliders it will have once the pending attachments are applied.
  std::vector<ColliderRec*> own;
  for (ColliderRec* c : colliderList) {
    Rigidbody* owner = nullptr;
    bool loose = false;
    // Loose colliders are left out because they belong to separate bodies and add nothing to this
    // one's mass.
    if (DesiredBody(c, &owner, &loose) == body && !loose) own.push_back(c);
  }
  return CenterOfMass(body, own);
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec* body) {
  if (body->bt && body->inWorld) world->removeRigidBody(body->bt.get());
  body->inWorld = false;
}

// Group 1 with a full mask lets any pair of these bodies through Bullet's own group and mask test.
// The inWorld flag prevents a second insertion.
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
  // Bullet treats a mass of 0 as immovable, so a dynamic body needs a small positive one.
  float mass = std::max(rb->_mass, 1e-4f);
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  if (body->hasShape()) body->shape()->getAabb(btTransform::getIdentity(), lo, hi);
  // The inertia of the body's bounding box (what Bullet gives a compound), whichever form the shape has:
  // a body keeps its inertia when a second collider makes its shape a compound.
  btVector3 inertia = btVector3(1, 1, 1) * mass;
  if (body->hasShape()) {
    // Solid box formula: mass 12 with sides 1, 2 and 3 gives 4 + 9 = 13, 1 + 9 = 10 and 1 + 4 = 5.
    // A body without a shape keeps the plain value set above, since zero inertia would stop it
    // from rotating.
    btVector3 l = hi - lo;
    inertia = btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
              (mass / 12.0f);
  }
  bt->setMassProps(mass, inertia);
  bt->updateInertiaTensor();
  int f = rb->_constraints;
  // A factor of 0 cancels motion along or about that world axis, and 1 leaves it free.
  bt->setLinearFactor(btVector3((f & FreezePositionX) ? 0 : 1, (f & FreezePositionY) ? 0 : 1, (f & FreezePositionZ) ? 0 : 1));
  bt->setAngularFactor(btVector3((f & FreezeRotationX) ? 0 : 1, (f & FreezeRotationY) ? 0 : 1, (f & FreezeRotationZ) ? 0 : 1));
  bt->setDamping(0, 0);  // drag is applied before each tick with the engine's formula
  if (rb->_useGravity) {
    bt->setFlags(bt->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // Set after the mass, because Bullet turns the acceleration into a force using the body's
    // current mass.
    bt->setGravity(ToBt(gravity));
  } else {
    // Without this flag, adding the body to the world would give it the world's gravity again.
    bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(btVector3(0, 0, 0));
  }
  // Continuous collision for fast small bodies (arrows): the swept sphere stays inside the shape.
  if (body->hasShape()) {
    float smallest = (hi - lo).minAxis() == 0 ? (hi - lo).x() : (hi - lo).minAxis() == 1 ? (hi - lo).y() : (hi - lo).z();
    // With a smallest side of 0.2, the sweep starts once a tick moves the body more than 0.1 and
    // uses a sphere of radius 0.04.
    bt->setCcdMotionThreshold(std::max(0.01f, smallest * 0.5f));
    bt->setCcdSweptSphereRadius(std::max(0.005f, smallest * 0.2f));
  }
  // A sleeping body would not respond to the new properties until something woke it.
  bt->activate(true);
}

// Brings the Bullet body in line with its colliders, type and node. An existing btRigidBody is
// reused, so pointers to it stay valid. The body leaves the world while its shape and flags change
// and is added again at the end.
void PhysicsWorld::Impl::Rebuild(BodyRec* body) {
  body->dirty = false;
  body->filterDirty = false;
  bool hadBody = body->bt != nullptr;
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  // Velocities are saved here and written back at the end, so a rebuild does not stop a moving
  // body. A new body starts from the values held by its Rigidbody.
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
  // Must come before the ChildTransform calls below, which measure from comLocal.
  body->comLocal = CenterOfMass(body, body->colliders);
  body->layerBits = 0;
  std::vector<ColliderRec*>& shaped = shapedScratch;
  shaped.clear();
  for (ColliderRec* c : body->colliders) {
    glm::vec3 scale = AbsScale(c->collider->node());
    // An existing shape is kept unless it is marked dirty or its scale changed, since building
    // hulls and triangle trees is costly.
    if (c->shapeDirty || !c->shape || glm::any(glm::notEqual(scale, c->builtScale))) BuildShape(c, scale);
    c->layer = c->collider->node()->layer();
    c->nodeVersion = c->collider->node()->transformVersion();
    body->layerBits |= 1u << c->layer;
    c->childIndex = -1;
    if (c->shape) shaped.push_back(c);
  }
  // A lone collider centred on the body's origin can be used directly, without a compound around
  // it.
  ColliderRec* single = nullptr;
  if (shaped.size() == 1 && shaped[0]->collider->node() == body->node) {
    // On the body's own node the rotations agree; the only offset is the collider's centre against the
    // centre of mass (zero but for rounding when the centre of mass is the collider's).
    float offset = ChildTransform(body, shaped[0]).getOrigin().length();
    // The tolerance grows with the distance from the world origin, as float rounding does: about
    // 0.00001 at the origin and 0.01 at 1000 units.
    if (offset <= 1e-5f * (1.0f + glm::length(body->node->position()))) single = shaped[0];
  }
  std::unique_ptr<btCompoundShape> compound;
  if (single) {
    single->childIndex = 0;
  } else {
    // With no usable shapes this is an empty compound, so the body still has a shape to give to
    // Bullet. A child's index is its place in the shaped list, and SyncPoses uses it to move that
    // child later.
    compound = std::make_unique<btCompoundShape>(true, int(shaped.size()));
    int index = 0;
    for (ColliderRec* c : shaped) {
      compound->addChildShape(ChildTransform(body, c), c->shape.get());
      c->childIndex = index++;
    }
  }
  btCollisionShape* shape = single ? single->shape.get() : compound.get();
  if (!body->bt) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    body->bt = std::make_unique<btRigidBody>(info);
    body->bt->setUserPointer(body);
  } else {
    body->bt->setCollisionShape(shape);
  }
  body->compound = std::move(compound);  // the old compound goes only after Bullet let go of it
  body->single = single;
  btRigidBody* bt = body->bt.get();

  // Friction and bounce of the body: its first collider's (Bullet combines per body).
  if (!body->colliders.empty()) {
    bt->setFriction(body->colliders[0]->collider->friction());
    bt->setRestitution(body->colliders[0]->collider->bounciness());
  }
  // The type bits are cleared first because a reused body may have changed between static,
  // kinematic and dynamic.
  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (body->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (body->isDynamic()) {
    bt->setCollisionFlags(flags);
    ApplyProps(body);
    bt->forceActivationState(ACTIVE_TAG);
  } else {
    // Setting a mass of 0 makes Bullet mark the body static, so the flags worked out above are
    // written afterwards; otherwise a kinematic body would keep the static mark.
    bt->setMassProps(0, btVector3(0, 0, 0));
    bt->updateInertiaTensor();
    bt->setCollisionFlags(flags | (body->isKinematic() ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                       : btCollisionObject::CF_STATIC_OBJECT));
    // A kinematic body must not fall asleep, or its motion would stop being passed on to what it
    // touches.
    bt->forceActivationState(body->isKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    linear = angular = btVector3(0, 0, 0);
  }
  btTransform t = body->FrameFromNode();
  bt->setWorldTransform(t);
  bt->setInterpolationWorldTransform(t);
  // Restarts the motion measurement at the present pose, so the next sync does not take the
  // rebuild for movement.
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
  // The body's origin, type or shape may have changed, so its joints must be built again.
  for (JointRec* j : body->joints) j->dirty = true;
}

// Sorts the bodies by the depth of their nodes, so that a parent's body comes before those below
// it. Bodies of equal depth keep their relative order because the sort is stable.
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

// The order matters: attaching marks bodies dirty, rebuilding creates the Bullet bodies that
// properties are applied to, and joints come last because a rebuild marks them dirty.
void PhysicsWorld::Impl::ApplyStructure() {
  AttachColliders();
  for (auto& [rb, rec] : rigidbodies)
    if (rec->dirty) Rebuild(rec.get());
  for (auto& rec : looseBodies)
    if (rec->dirty) Rebuild(rec.get());
  // A dynamic body rebuilt just now has already had its properties applied, so this reaches those
  // with a property change alone.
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

// Expects ApplyStructure to have run, since it walks the sorted list and skips records without a
// Bullet body.
void PhysicsWorld::Impl::SyncPoses() {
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
    bool boundsChanged = false;
    if (moved || childMoved) {
      glm::vec3 scale = AbsScale(body->node);
      // The small tolerance keeps rounding in the derived scale of a rotated node from causing a
      // rebuild.
      bool rescaled = glm::any(glm::greaterThan(glm::abs(scale - body->scale), glm::vec3(1e-5f)));
      for (ColliderRec* c : body->colliders) {
        glm::vec3 cs = AbsScale(c->collider->node());
        if (glm::any(glm::greaterThan(glm::abs(cs - c->builtScale), glm::vec3(1e-5f)))) rescaled = true;
      }
      if (rescaled) {
        for (ColliderRec* c : body->colliders) c->shapeDirty = true;
        // Rebuild also takes over the new pose and version, so nothing more is needed for this
        // body.
        Rebuild(body);
        continue;
      }
      if (childMoved && body->compound) {
        for (ColliderRec* c : body->colliders) {
          if (c->childIndex < 0) continue;
          // Children are moved in place and the shapes are kept; false puts off the bounds update
          // until the loop is done.
          body->compound->updateChildTransform(c->childIndex, ChildTransform(body, c), false);
          c->nodeVersion = c->collider->node()->transformVersion();
        }
        body->compound->recalculateLocalAabb();
        boundsChanged = true;
      }
    }
    // Taking the body out and putting it back makes Bullet drop its cached pairs, so the collision
    // filter is asked again with the new layers.
    if (body->filterDirty && body->inWorld) {
      RemoveFromWorld(body);
      AddToWorld(body);
    }
    if (moved && body->isStatic()) {
      // A static collider that moves becomes a kinematic body so that it pushes and carries.
      body->promoted = true;
      // The rebuild takes the present pose as its starting point, so this first move carries no
      // velocity. Motion is measured from the next one on.
      Rebuild(body);
      continue;
    }
    btRigidBody* bt = body->bt.get();
    if (body->isKinematic()) {
      // The step measures the motion since the last step.
      SyncKinematic(body, moved);
      body->version = version;
      if (body->inWorld) world->updateSingleAabb(bt);
      continue;
    }
    if (!moved) {
      // Bullet leaves a sleeping body's bounds as they were.
      if (boundsChanged && body->inWorld) world->updateSingleAabb(bt);
      continue;
    }
    // Moving the node of a dynamic body places the body there at once and keeps its velocity. Both
    // poses are set so that Bullet does not interpolate from the old place.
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
    // Time over which the move took place. With the last move at 10.00 and now at 10.05, 0.5 units
    // in 0.05 s give a speed of 10. A body driven by the step, or one without a usable earlier
    // time, is taken to have moved within one step.
    double elapsed = (body->stepDriven || now <= body->kinTime || body->kinTime < 0) ? stepDt : now - body->kinTime;
    // At least half a step, so that a very short frame does not inflate the velocity.
    elapsed = std::max(elapsed, double(stepDt) * 0.5);
    body->kinVel = (p - body->kinPos) / float(elapsed);
    glm::quat dq = q * glm::inverse(body->kinRot);
    // A quaternion and its negative are the same rotation; choosing w >= 0 gives the shorter way
    // round, at most 180 degrees.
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
    // The pose runs ahead by whole steps from the node's pose: at speed 2 and a step of 0.02, the
    // second step in a frame adds 0.04 and the third 0.08. The node itself is not moved.
    btTransform ahead;
    btTransformUtil::integrateTransform(t, ToBt(body->kinVel), ToBt(body->kinAngVel), stepDt * float(body->kinPredicted),
                                        ahead);
    t = ahead;
  }
  body->stepDriven = false;
  // Bullet derives the kinematic velocity from the interpolation pose at the tick.
  btTransform before;
  // The earlier pose lies exactly one step back along the velocity, so Bullet's difference between
  // the two gives kinVel and kinAngVel. After a jump or a stop both poses are equal and nothing is
  // pushed.
  btTransformUtil::integrateTransform(t, ToBt(-body->kinVel), ToBt(-body->kinAngVel), stepDt, before);
  bt->setWorldTransform(t);
  bt->setInterpolationWorldTransform(before);
}

// Returns a copy of the list, so a caller's loop survives a re-sort. The records stay owned by the
// world, and the pointers last no longer than they do.
std::vector<BodyRec*> PhysicsWorld::Impl::AllBodies() {
  UpdateOrder();
  return ordered;
}

}  // namespace engine
