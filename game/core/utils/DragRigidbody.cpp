/*
 * Drags a physics body with the mouse through a spring joint on a hidden helper object. Update
 * handles the press: it casts a ray, places and configures the joint, then starts DragObject,
 * which moves the helper until the button is released. Both share _springJoint, and the body must
 * be connected before the routine starts, because the routine reads it from the joint.
 */
#include "game/core/utils/DragRigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"

namespace ru::tovrik::game {

// A camera on this object takes precedence over the main one.
engine::Camera* DragRigidbody::FindCamera() const {
  if (auto* own = GetComponent<engine::Camera>()) return own;
  return engine::Camera::main();
}

void DragRigidbody::Update() {
  auto& input = engine::Input::Current();
  if (!input.GetMouseButtonDown(0)) return;
  engine::Camera* camera = FindCamera();
  if (!camera) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(camera->ScreenPointToRay(input.mousePosition()), hit, maxDistance)) return;
  engine::Rigidbody* body = hit.rigidbody();
  if (!body || body->isKinematic()) return;

  // The helper is created on the first successful grab and reused afterwards. Being kinematic, it
  // is not pulled back by the spring, so only the grabbed body gives way.
  if (!_springJoint) {
    engine::Node* dragger = engine::Node::Create("Rigidbody dragger");
    auto* draggerBody = dragger->AddComponent<engine::Rigidbody>();
    draggerBody->SetIsKinematic(true);
    _springJoint = dragger->AddComponent<engine::SpringJoint>();
  }
  engine::SpringJoint* joint = _springJoint.Get();
  engine::Node* jointNode = joint->node();
  jointNode->SetPosition(hit.point);
  if (attachToCenterOfMass) {
    glm::vec3 anchor = node()->TransformDirection(body->centerOfMass()) + body->position();
    joint->SetAnchor(jointNode->InverseTransformPoint(anchor));
  } else {
    joint->SetAnchor(glm::vec3(0.0f));
  }
  joint->SetSpring(spring);
  joint->SetDamper(damper);
  joint->SetMaxDistance(distance);
  joint->SetConnectedBody(body);
  StartRoutine(DragObject(hit.distance));
}

engine::Routine DragRigidbody::DragObject(float hitDistance) {
  // These are local references, checked again after each wait because either object may be
  // destroyed during the drag.
  engine::Ref<engine::SpringJoint> joint = _springJoint;
  engine::Ref<engine::Rigidbody> body = joint ? joint->connectedBody() : nullptr;
  if (!body) co_return;
  // The body's own damping is kept in the routine's locals: a drag of 0 becomes 10 with the
  // defaults and returns to 0 on release.
  float oldDrag = body->drag();
  float oldAngularDrag = body->angularDrag();
  body->SetDrag(drag);
  body->SetAngularDrag(angularDrag);
  auto& input = engine::Input::Current();
  while (input.GetMouseButton(0) && joint) {
    if (engine::Camera* camera = FindCamera())
      joint->node()->SetPosition(camera->ScreenPointToRay(input.mousePosition()).GetPoint(hitDistance));
    co_await engine::NextFrame();
  }
  // Restored even if the joint has gone, since the loop also ends in that case.
  if (body) {
    body->SetDrag(oldDrag);
    body->SetAngularDrag(oldAngularDrag);
  }
  if (joint) joint->SetConnectedBody(nullptr);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::DragRigidbody, "DragRigidbody");
