// Placeholder bodies until the active ragdoll lands: safe defaults only.
#include "packages/ragdoll/ActiveRagdoll.h"
#include "packages/ragdoll/ProceduralGait.h"
#include "packages/ragdoll/ThirdPersonCharacter.h"
#include "packages/ragdoll/UserControl.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Node.h"

namespace ragdoll {
void ActiveRagdoll::Kill() { Kill(StateSettings::Default()); }
// Killing an already dead figure replaces the settings but raises no event, because SetState
// ignores an unchanged state.
void ActiveRagdoll::Kill(const StateSettings& settings) {
  _settings = settings;
  SetState(RagdollState::Dead);
}
void ActiveRagdoll::Resurrect() {
  if (_state == RagdollState::Dead) SetState(RagdollState::Alive);
}
void ActiveRagdoll::Freeze() { SetState(RagdollState::Frozen); }
// The new state is stored before the event goes out, so a listener that reads state() sees the
// value it was handed.
void ActiveRagdoll::SetState(RagdollState s) {
  if (_state == s) return;
  _state = s;
  onStateChanged.Raise(s);
}
engine::Rigidbody* ActiveRagdoll::GetPart(const std::string&) const { return nullptr; }
// Callers have to accept null: ThirdPersonCharacter then keeps its default hips height and leaves
// its node in place while the ragdoll is not alive.
engine::Rigidbody* ActiveRagdoll::hips() const { return nullptr; }
// Searches the node's hierarchy on each call and does not depend on CollectParts having run.
std::vector<engine::Collider*> ActiveRagdoll::colliders() const { return node()->GetComponentsInChildren<engine::Collider>(true); }
void ActiveRagdoll::Awake() {}
void ActiveRagdoll::Start() {}
void ActiveRagdoll::FixedUpdate() {}
void ActiveRagdoll::CollectParts() {}
void ThirdPersonCharacter::Start() {}
void ThirdPersonCharacter::FixedUpdate() {}
void ThirdPersonCharacter::FollowRagdoll() {}
void ProceduralGait::Start() {}
void ProceduralGait::Update() {}
}  // namespace ragdoll

ENGINE_REGISTER_COMPONENT(ragdoll::UserControl, "UserControl");
ENGINE_REGISTER_COMPONENT(ragdoll::ActiveRagdoll, "ActiveRagdoll");
ENGINE_REGISTER_COMPONENT(ragdoll::ThirdPersonCharacter, "ThirdPersonCharacter");
ENGINE_REGISTER_COMPONENT(ragdoll::ProceduralGait, "ProceduralGait");
