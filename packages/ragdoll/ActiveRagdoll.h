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
  glm::vec3 lastTargetPosition{0.0f};
  glm::quat lastTargetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The active ragdoll, on the rig object of a figure (the template's node "Ragdoll"). Every descendant
// with a Rigidbody is a body part; it follows the bone of the same name under `Target` (the animated
// model). While alive the parts are dynamic bodies driven toward the animated pose every physics step by
// velocity control (pin: position, muscle: rotation), so they look animated yet collide and get pushed
// like a body; killed, the drive fades out over the kill duration and the figure goes limp under its
// joints; resurrected, the drive comes back over the get-up time from wherever the parts lie (the
// ThirdPersonCharacter has moved the model there). Frozen: the parts are made kinematic where they are.
//
// Template fields: Target (node path of the animated model root), PinWeight, MuscleWeight,
// PinStrength, MuscleStrength, MaxPinDistance.
class ActiveRagdoll : public engine::Behaviour {
 public:
  static constexpr engine::ScriptOrder scriptOrder{50};  // after the controller has moved the model

  engine::Ref<engine::Node> Target;
  float PinWeight = 1.0f;      // 0..1 share of the positional drive
  float MuscleWeight = 1.0f;   // 0..1 share of the rotational drive
  float PinStrength = 0.6f;    // fraction of the position error corrected per step at full weight
  float MuscleStrength = 0.7f; // fraction of the rotation error corrected per step at full weight
  float MaxPinDistance = 1.5f; // a part farther than this from its target is not pulled back (fell)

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

  const std::vector<RagdollPart>& parts() const { return _parts; }
  // The part whose node has this name ("Hips", "Head", ...), or null.
  engine::Rigidbody* GetPart(const std::string& name) const;
  // The root part (the one named "Hips", else the first).
  engine::Rigidbody* hips() const;
  // Every collider of the rig (all depths, inactive included).
  std::vector<engine::Collider*> colliders() const;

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
  }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void CollectParts();
  void SetState(RagdollState s);
  std::vector<RagdollPart> _parts;
  RagdollState _state = RagdollState::Alive;
  StateSettings _settings;
  float _weight = 1.0f;
  float _fadeRate = 0.0f;  // weight change per second (negative while dying, positive while getting up)
  bool _collected = false;
};

}  // namespace ragdoll
