#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/ScriptOrder.h"
#include "engine/physics/ProjectLayers.h"

namespace engine {
class Node;
}  // namespace engine

namespace ragdoll {

class UserControl;
class ActiveRagdoll;

// The walking controller of a figure, on the "Character Controller" node (which also carries the game's
// UserControl subclass, the AI; the first UserControl found on the node is used). It is a kinematic
// mover: every physics step it reads the UserControl's command, turns the node toward state.lookPos at
// TurnSpeed, moves it by state.move x RunSpeed, stops at walls (steep surfaces on GroundLayers), keeps it
// on the ground found below (falling with gravity when there is none) and rides whatever it stands on:
// the node is carried along with the ground object's motion and turn, so moving and rotating platforms
// take the figure with them. It jumps when state.jump is set (canJump). The body parts of the ragdoll
// follow the animated model below this node, so they push, get pushed and touch triggers like a body.
// While the ragdoll is not alive the node follows the ragdoll's hips instead (so the model, and any check
// of this node's height, stays with the limp body); on resurrection it walks on from where the hips lie.
//
// Template fields: Ragdoll (component path of the ActiveRagdoll; found under the figure's root when
// unset), RunSpeed, TurnSpeed, JumpPower, GroundLayers, GroundCheckDistance, StepHeight, Radius.
class ThirdPersonCharacter : public engine::Behaviour {
 public:
  static constexpr engine::ScriptOrder scriptOrder{-50};

  engine::Ref<ActiveRagdoll> Ragdoll;
  float RunSpeed = 2.5f;          // m/s at move length 1
  float TurnSpeed = 540.0f;       // degrees per second
  float JumpPower = 4.0f;         // m/s upward
  // Everything but ignore-raycast, the puppet's own layers and ignore-all.
  int GroundLayers = ~((1 << engine::ProjectLayers::IGNORE_RAYCAST) | (1 << engine::ProjectLayers::PUPPET_VISUAL) |
                       (1 << engine::ProjectLayers::PUPPET_PHYSICS) | (1 << engine::ProjectLayers::IGNORE_ALL));
  float GroundCheckDistance = 0.2f;
  float StepHeight = 0.3f;  // ledges up to this height are stepped onto
  float Radius = 0.25f;     // body radius for walls

  bool isGrounded() const { return _grounded; }
  // The object under the feet, or null while airborne.
  engine::Node* groundNode() const { return _groundNode.Get(); }
  // Current velocity of the figure over the ground, world (m/s), including what the ground carries.
  const glm::vec3& velocity() const { return _velocity; }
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
    v("StepHeight", StepHeight);
    v("Radius", Radius);
  }

  void Start() override;
  void FixedUpdate() override;

 private:
  void FollowRagdoll();
  void GetUp();
  UserControl* Control();
  bool canJumpNow() const;
  engine::Ref<UserControl> _control;
  engine::Ref<engine::Node> _groundNode;
  glm::vec3 _groundLocal{0.0f};
  glm::quat _groundRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _velocity{0.0f};
  float _verticalSpeed = 0.0f;
  bool _grounded = false;
  bool _following = false;
  float _forwardSpeed = 0.0f;
  float _hipsHeight = 1.0f;  // hips above the controller's origin while standing
};

}  // namespace ragdoll
