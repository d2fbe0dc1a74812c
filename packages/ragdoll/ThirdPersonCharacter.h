#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/ScriptOrder.h"

namespace engine {
class Rigidbody;
class Node;
}  // namespace engine

namespace ragdoll {

class UserControl;
class ActiveRagdoll;

// The walking controller of a figure, on the "Character Controller" node next to a UserControl (the AI),
// a Rigidbody (rotation frozen) and a CapsuleCollider. Every physics step it reads the UserControl's
// command: it turns the node toward state.lookPos, sets the horizontal velocity to state.move x RunSpeed
// plus the velocity of the ground body under the feet (so it rides moving and rotating platforms), jumps
// when asked, and tells the gait how fast it goes. While the ragdoll is not alive the controller's body is
// kinematic and the node follows the ragdoll's hips, so the model (and the fall check of the game) stays
// with the limp body; when the ragdoll is resurrected it walks on from there.
//
// Template fields: Ragdoll (component path of the ActiveRagdoll), RunSpeed, TurnSpeed, JumpPower,
// GroundLayers, GroundCheckDistance.
class ThirdPersonCharacter : public engine::Behaviour {
 public:
  static constexpr engine::ScriptOrder scriptOrder{-50};

  engine::Ref<ActiveRagdoll> Ragdoll;
  float RunSpeed = 2.5f;          // m/s at move length 1
  float TurnSpeed = 540.0f;       // degrees per second
  float JumpPower = 4.0f;         // m/s upward
  int GroundLayers = ~((1 << 2) | (1 << 8) | (1 << 9) | (1 << 11));  // not ignore-raycast, puppet, ignore-all
  float GroundCheckDistance = 0.2f;

  bool isGrounded() const { return _grounded; }
  // The body under the feet, or null (static ground or airborne).
  engine::Rigidbody* groundBody() const { return _groundBody.Get(); }
  // Horizontal speed relative to the ground, m/s.
  float forwardSpeed() const { return _forwardSpeed; }
  // Speed as a fraction of RunSpeed (the gait's blend: 0 idle, 0.5 walk, 1 run).
  float forwardAmount() const { return RunSpeed > 0.0f ? _forwardSpeed / RunSpeed : 0.0f; }

  template <class V>
  void Visit(V& v) {
    v("Ragdoll", Ragdoll);
    v("RunSpeed", RunSpeed);
    v("TurnSpeed", TurnSpeed);
    v("JumpPower", JumpPower);
    v("GroundLayers", GroundLayers);
    v("GroundCheckDistance", GroundCheckDistance);
  }

  void Start() override;
  void FixedUpdate() override;

 private:
  void FollowRagdoll();
  engine::Ref<engine::Rigidbody> _body;
  engine::Ref<UserControl> _control;
  engine::Ref<engine::Rigidbody> _groundBody;
  bool _grounded = false;
  bool _following = false;
  float _forwardSpeed = 0.0f;
  float _hipsHeight = 1.0f;  // hips above the controller's origin while standing
};

}  // namespace ragdoll
