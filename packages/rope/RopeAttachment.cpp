#include "packages/rope/RopeAttachment.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "packages/rope/Rope.h"

namespace rope {

using engine::Node;
using engine::Rigidbody;

void RopeAttachment::OnEnable() { Attach(); }
void RopeAttachment::Start() {
  if (!_joint) Attach();
}
void RopeAttachment::OnDisable() { Detach(); }

void RopeAttachment::Attach() {
  if (_joint) return;
  rope::Rope* r = SourceRope.Get();
  Node* target = Target.Get();
  if (!r || !target) return;
  r->Build();
  Rigidbody* link = r->LinkAtEnd(AtEnd);
  if (!link) return;
  glm::vec3 point = r->LinkEndPoint(AtEnd ? r->linkCount() - 1 : 0, AtEnd);
  Rigidbody* holder = target->GetComponentInParent<Rigidbody>();
  if (!holder) {
    // A body to hang from that moves with the target node (kinematic: it follows the node).
    Node* anchor = Node::Create("Rope Anchor", target);
    anchor->SetPosition(point);
    holder = anchor->AddComponent<Rigidbody>();
    holder->SetIsKinematic(true);
    _anchor = anchor;
  }
  auto* joint = link->node()->AddComponent<engine::CharacterJoint>();
  joint->SetSwingLimits(180.0f, 180.0f);
  joint->SetTwistLimits(-180.0f, 180.0f);
  joint->SetAnchor({0, (AtEnd ? 0.5f : -0.5f) * r->linkLength(), 0});
  joint->SetConnectedBody(holder);
  _joint = joint;
}

void RopeAttachment::Detach() {
  if (engine::Joint* joint = _joint.Get()) {
    // A rope left hanging still goes to sleep; wake what the pin held so that it falls at once.
    if (engine::Rigidbody* body = joint->body()) body->WakeUp();
    if (engine::Rigidbody* other = joint->connectedBody()) other->WakeUp();
    joint->SetEnabled(false);  // lets go now; the component goes at the end of the frame
    engine::Destroy(joint);
  }
  _joint.Reset();
  if (Node* anchor = _anchor.Get()) engine::Destroy(anchor);
  _anchor.Reset();
}

}  // namespace rope

ENGINE_REGISTER_COMPONENT(rope::RopeAttachment, "RopeAttachment");
