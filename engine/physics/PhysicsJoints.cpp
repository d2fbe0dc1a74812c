/*
 * Turns joint components into Bullet constraints, pushes springs by hand and breaks overloaded
 * joints. BuildJoint fills a JointRec, the state shared by the other methods: a spring keeps just
 * its bodies and gets its force from ApplySpringForces, while other joints get a constraint made
 * from a world-space frame expressed in both bodies. Bullet writes the loads into the record's
 * feedback as it solves, so springs must be applied before a tick and CheckJoints run after it.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

// Takes the constraint out of the world before freeing it, since the world holds only a raw
// pointer. The record keeps a and b but leaves their joint lists, and ends up dirty: a caller that
// wants it otherwise must clear the flag afterwards.
void PhysicsWorld::Impl::DropConstraint(JointRec* j) {
  if (j->constraint) {
    world->removeConstraint(j->constraint.get());
    j->constraint.reset();
  }
  if (j->a) std::erase(j->a->joints, j);
  if (j->b) std::erase(j->b->joints, j);
  j->dirty = true;
}

// Rebuilds from scratch, so it can be called again on a built joint. When a body is missing it
// returns with a and b null and no constraint, which makes ApplySpringForces and CheckJoints skip
// the record.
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
  // Puts the connected anchor where the anchor is now, in the connected node's space, or in world
  // space without a connected body. Springs need it too, so this comes before their return.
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
  // Removes the part of y along x. If nothing is left, another perpendicular is taken: with no
  // rotation, axis (0,1,0) and the default swing (0,1,0) cancel out, and x cross (0,0,1) gives y =
  // (1,0,0).
  y = y - x * glm::dot(x, y);
  if (glm::length(y) < 1e-4f) {
    y = glm::cross(x, glm::vec3(0, 0, 1));
    if (glm::length(y) < 1e-4f) y = glm::cross(x, glm::vec3(0, 1, 0));
  }
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  // The constructor takes rows, so x, y and z end up as the columns.
  btMatrix3x3 basisWorld(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

  auto frameIn = [](const btTransform& body, const btMatrix3x3& basis, const glm::vec3& point) {
    btTransform inv = body.inverse();
    return btTransform(inv.getBasis() * basis, inv * ToBt(point));
  };
  btTransform frameA = frameIn(ta, basisWorld, anchorWorld);
  btTransform frameB = frameIn(tb, basisWorld, connectedWorld);
  // Without a connected body, Bullet's shared fixed body stands in; tb is then the identity, so
  // frame B is in world space.
  btRigidBody& fixed = btTypedConstraint::getFixedBody();
  btRigidBody& rbB = b ? *b->bt : fixed;

  std::unique_ptr<btTypedConstraint> c;
  if (dynamic_cast<FixedJoint*>(joint)) {
    c = std::make_unique<btFixedConstraint>(*a->bt, rbB, frameA, frameB);
  } else if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
    // Bullet's hinge turns about the frame's z: rotate the frame so that z is the joint axis.
    btMatrix3x3 hingeBasis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    // The columns y, z, x are a cyclic shift of the frame, which keeps it right-handed.
    auto h = std::make_unique<btHingeConstraint>(*a->bt, rbB, frameIn(ta, hingeBasis, anchorWorld),
                                                 frameIn(tb, hingeBasis, connectedWorld));
    if (hinge->useLimits())
      h->setLimit(glm::radians(hinge->limits().min), glm::radians(hinge->limits().max));
    // Bullet limits the motor by impulse per step, hence force times stepDt: 100 at a step of 0.02
    // gives 2.
    if (hinge->useMotor())
      h->enableAngularMotor(true, glm::radians(hinge->motor().targetVelocity), hinge->motor().force * stepDt);
    c = std::move(h);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) {
    if (cj->isFree()) {
      c = std::make_unique<btPoint2PointConstraint>(*a->bt, rbB, frameA.getOrigin(), frameB.getOrigin());
    } else {
      // Asymmetric twist: centre the frame of A between the two twist limits.
      float mid = glm::radians(0.5f * (cj->lowTwistLimit() + cj->highTwistLimit()));
      // Bullet's twist limit is symmetric, so limits of -20 and 70 become a frame turned by 25
      // degrees and a span of 45. Equal limits give a span of 0, raised to 1 degree below.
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
  // Past this impulse Bullet disables the constraint, which CheckJoints sees through isEnabled.
  if (joint->breakForce() < Joint::Infinity) c->setBreakingImpulseThreshold(joint->breakForce() * stepDt);
  // Bullet keeps this pointer, so the record must stay at its address while the constraint lives.
  c->setJointFeedback(&j->feedback);
  c->enableFeedback(true);
  // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
  world->addConstraint(c.get(), !joint->enableCollision());
  j->constraint = std::move(c);
  a->bt->activate(true);
  if (b) b->bt->activate(true);
}

// Springs: a force along the anchors' line outside [minDistance, maxDistance].
void PhysicsWorld::Impl::ApplySpringForces() {
  for (auto& [joint, j] : joints) {
    if (!j->spring || !j->a || !j->a->bt) continue;
    auto* sj = static_cast<SpringJoint*>(joint);
    glm::vec3 pa = joint->node()->TransformPoint(joint->anchor());
    glm::vec3 pb = j->b ? j->b->node->TransformPoint(joint->connectedAnchor()) : joint->connectedAnchor();
    glm::vec3 d = pb - pa;
    float len = glm::length(d);
    // Signed: positive pulls the anchors together, negative pushes them apart. With limits 1 and 2
    // and tolerance 0.1, length 2.05 gives no force, 2.5 gives 0.5 and 0.5 gives -0.5. The
    // tolerance only decides when the spring acts; the excess is measured from the limit itself.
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
    // Positive while the anchors move apart, so the damper then adds to the pull. A missing body
    // counts as at rest.
    float closing = glm::dot(pointVel(j->b, pb) - pointVel(j->a, pa), dir);
    glm::vec3 force = dir * (sj->spring() * excess + sj->damper() * closing);
    j->joint->_currentForce = force;
    if (j->a->isDynamic()) {
      // Bullet expects the point relative to the centre of mass; off-centre anchors therefore also
      // turn the body.
      j->a->bt->applyForce(ToBt(force), ToBt(pa) - j->a->bt->getCenterOfMassPosition());
      j->a->bt->activate(true);
    }
    if (j->b && j->b->isDynamic()) {
      j->b->bt->applyForce(ToBt(-force), ToBt(pb) - j->b->bt->getCenterOfMassPosition());
      j->b->bt->activate(true);
    }
  }
}

// Works in passes: overloaded joints are collected first, because OnBreak handlers and Destroy
// could change the map during the walk. All their constraints are dropped before the first handler
// runs. Springs have no constraint and are passed over.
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
    // Clears the mark DropConstraint has just set, so the broken joint is not left flagged for a
    // rebuild.
    it->second->dirty = false;
    joint->_broken = true;
  }
  for (auto& [joint, force] : broken) {
    // The handler may destroy the joint itself; the reference tells whether it still needs
    // destroying.
    Ref<Joint> ref(joint);
    joint->OnBreak.Raise(force);
    if (ref) Destroy(joint);
  }
}

}  // namespace engine
