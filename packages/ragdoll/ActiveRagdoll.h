#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/ScriptOrder.h"

namespace engine {
class Node;
class Rigidbody;
class Collider;
}  // namespace engine

namespace ragdoll {

enum class RagdollState { Alive = 0, Dead = 1, Frozen = 2 };

// How a state change happens.
struct StateSettings {
  float killDuration = 1.0f;      // seconds over which the pins fade out when killed (0: at once)
  float deadMuscleWeight = 0.0f;  // share of the muscle strength left while dead (keeps a little tone)
  float getUpDuration = 0.6f;     // seconds over which the pins come back after Resurrect
  // The package's defaults (what a plain Kill() uses).
  static StateSettings Default() { return {}; }
};

// One body part: a Rigidbody of the rig pinned to a bone of the animated skeleton.
struct RagdollPart {
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<engine::Node> target;  // the animated bone it follows
  glm::vec3 positionOffset{0.0f};    // part pose in the bone's frame, taken at start
  glm::quat rotationOffset{1.0f, 0.0f, 0.0f, 0.0f};
  // The animated bone pose relative to the model root, captured after the frame's animation.
  glm::vec3 animatedPosition{0.0f};
  glm::quat animatedRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // The bone's local pose before the ragdoll pose was mapped onto it (restored at the end of the frame).
  glm::vec3 savedLocalPosition{0.0f};
  glm::quat savedLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 lastTarget{0.0f};  // last step's target position (for the target's own velocity)
  bool hasLastTarget = false;
  bool captured = false;
  int depth = 0;
};

// The active ragdoll, on the rig object of a figure (the template's node "Ragdoll"). Every descendant
// with a Rigidbody is a body part; it follows the bone of the same name under `Target` (the animated
// model). While alive the parts are dynamic bodies driven toward the animated pose every physics step by
// velocity control (pin: position, muscle: rotation), strong enough to look animated and soft enough to
// collide, be stopped by walls and be pushed by trampolines, arrows and other figures like a body.
// Killed, the drive fades out over the kill duration (0: at once) and the figure goes limp under its
// joints; resurrected, the drive comes back over the get-up time from wherever the parts lie (the
// ThirdPersonCharacter has kept the model with the hips). Frozen: the parts become kinematic where they
// are.
//
// The positional pins need something that carries the animated model (a ThirdPersonCharacter above the
// Target): without one only the muscles act, so the body keeps its pose but falls and moves freely.
//
// What is drawn is the physical body: after every drawn frame's animation (LateUpdate) the parts' poses
// are written onto the model's bones, and the animated pose is put back at the end of the frame, so bone
// children (a head accessory, a blood splash) follow the body while the animation stays intact. Frames
// without a picture skip it: the late update runs after the game's, so only the picture reads those bones.
//
// Template fields: Target (node path of the animated model root), PinWeight, MuscleWeight,
// PinStrength, MuscleStrength, MaxPinDistance, MapToModel.
class ActiveRagdoll : public engine::Behaviour {
 public:
  static constexpr engine::ScriptOrder scriptOrder{50};  // after the controller has moved the model

  engine::Ref<engine::Node> Target;
  float PinWeight = 1.0f;      // 0..1 share of the positional drive
  float MuscleWeight = 1.0f;   // 0..1 share of the rotational drive
  float PinStrength = 0.5f;    // fraction of the position error corrected per step at full weight
  float MuscleStrength = 0.6f; // fraction of the rotation error corrected per step at full weight
  float MaxPinDistance = 1.5f; // a part farther than this from its target is not pulled back (fell)
  bool MapToModel = true;      // draw the physical pose on the model's bones

  RagdollState state() const { return _state; }
  bool isAlive() const { return _state == RagdollState::Alive; }
  // Releases the pins: the figure goes limp (over settings.killDuration; 0 at once). Idempotent.
  void Kill();
  void Kill(const StateSettings& settings);
  // Brings a dead figure back to the animated pose where it lies (no effect unless Dead).
  void Resurrect();
  // Makes every part kinematic where it is (Frozen); Resurrect or Kill leaves the state.
  void Freeze();
  // Current drive weight (0 limp .. 1 fully pinned), including kill and get-up fades.
  float currentWeight() const { return _weight; }

  // The body parts (collected on first use), parents before children.
  const std::vector<RagdollPart>& parts() const;
  // The part whose node has this name ("Hips", "Head", ...), or null.
  engine::Rigidbody* GetPart(const std::string& name) const;
  // The root part (the one named "Hips", else the first).
  engine::Rigidbody* hips() const;
  // Every collider of the rig (all depths, inactive included).
  std::vector<engine::Collider*> colliders() const;
  // Re-reads the parts and their bones (after the rig or the skeleton changed).
  void CollectParts();

  // Raised after the state changed (kill, resurrect, freeze).
  engine::Event<RagdollState> onStateChanged;

  template <class V>
  void Visit(V& v) {
    v("Target", Target);
    v("PinWeight", PinWeight);
    v("MuscleWeight", MuscleWeight);
    v("PinStrength", PinStrength);
    v("MuscleStrength", MuscleStrength);
    v("MaxPinDistance", MaxPinDistance);
    v("MapToModel", MapToModel);
  }

  void Start() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void SetState(RagdollState s);
  void SetKinematic(bool kinematic);
  void CaptureAnimatedPose();
  engine::Routine RestoreAtEndOfFrame();
  std::vector<RagdollPart> _parts;
  RagdollState _state = RagdollState::Alive;
  StateSettings _settings;
  float _weight = 1.0f;
  float _fadeRate = 0.0f;  // weight change per second (negative while dying, positive while getting up)
  bool _collected = false;
  bool _mapped = false;  // bones carry the physical pose until the end of the frame
  bool _carried = false; // a controller carries the model (pins act)
};

}  // namespace ragdoll
