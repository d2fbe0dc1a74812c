/*
 * Turns contacts, falls and walking state into a figure's life events. Awake resolves the
 * template's parts and puts a contact proxy on each tagged ragdoll part; those proxies feed
 * OnCollision, which hurts, drops or revives the figure. Lethal paths end in Dead, which raises
 * OnDead, while LateUpdate watches for the exit and for falls. Dressing is separate: UpdateSkin
 * borrows meshes, materials and head accessories from a temporary copy of the skin's template.
 */
#include "game/core/Character.h"

#include "core/data/ResourceStaticData.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/CharacterAI.h"
#include "game/core/Enemy.h"
#include "game/core/SkinnedMeshUpdater.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"
#include "game/core/utils/ColliderProxy.h"
#include "game/core/utils/LevelSound.h"
#include "game/core/utils/MathUtils.h"
#include "game/data/GameStaticDataContainer.h"
#include "packages/ragdoll/ActiveRagdoll.h"

namespace ru::tovrik::game {

using core::Utils::SceneObjectUtils;

namespace {
// Falls back to the defaults of the parameter struct when no static data is loaded.
int32_t MaxBloodCount() {
  if (auto* data = Data::GameStaticDataContainer::Current()) return data->GameParams.MaxBloodCountPerCharacter;
  return Data::GameParamsStaticData{}.MaxBloodCountPerCharacter;
}

// Depth first and without stopping at a match, so tagged parts nested under tagged parts are found
// too. The starting node itself is not tested.
void CollectTagged(engine::Node* node, const std::string& tag, std::vector<engine::Node*>& out) {
  for (engine::Node* child : node->children()) {
    if (child->tag == tag) out.push_back(child);
    CollectTagged(child, tag, out);
  }
}
}  // namespace

void Character::Awake() {
  _hasExit = false;
  _bloodCount = MaxBloodCount();
  _isDead = false;

  _characterController = SceneObjectUtils::FindDescendent(node(), CHARACTER_CONTROLLER_NAME);
  if (_characterController) {
    _ai = _characterController->GetComponent<CharacterAI>();
    _enemyAi = _characterController->GetComponent<Enemy>();
  }
  engine::Node* rig = SceneObjectUtils::FindDescendent(node(), RAGDOLL_NAME);
  if (rig) _ragdoll = rig->GetComponent<ragdoll::ActiveRagdoll>();
  if (_characterController) _animator = _characterController->GetComponentInChildren<engine::Animator>(true);
  if (_animator) _head = _animator->GetBoneTransform(engine::HumanBodyBones::Head);

  // Enemy is optional, and the animator is covered by the head, which is only looked up through
  // it. An invalid figure gets no proxies and no marker, and LateUpdate skips it.
  _valid = _characterController && _ai && _ragdoll && _head;
  if (!_valid) {
    engine::Log::Error("Character \"" + node()->name + "\": the template needs a \"" + CHARACTER_CONTROLLER_NAME +
                       "\" with a CharacterAI, a \"" + RAGDOLL_NAME +
                       "\" with an ActiveRagdoll and a model with a humanoid head bone");
    return;
  }

  std::vector<engine::Node*> parts;
  // IsEnemy has to be set before Awake, because it selects the tag that is searched for here.
  CollectTagged(rig, IsEnemy ? k::Tags::ENEMY : k::Tags::PUPPET_PHYSICS, parts);
  for (engine::Node* part : parts) {
    auto* proxy = part->AddComponent<ColliderProxy>();
    proxy->Callback.Add(this, &Character::OnCollision);
  }

  // A template built under a parent takes its root's position as the local placement.
  if (PopUpTemplate) engine::Instantiate(*PopUpTemplate, _head.Get());
}

void Character::LateUpdate() {
  if (!_valid) return;
  // Standing still is not enough: the target must be an exit and the ragdoll not limp, so a body
  // that was knocked over beside the exit does not count as arrived.
  if (!_hasExit && MathUtils::ApproximatelyZero(_ai->state.move) && !_isDead &&
      _ragdoll->state() != ragdoll::RagdollState::Dead && _ai->moveTarget && _ai->moveTarget->tag == k::Tags::EXIT) {
    _hasExit = true;
    OnExit.Raise();
  }
  // Also applies after the exit was reached. At y = -10.5 this calls Dead every frame, and only
  // the first call has an effect.
  if (_characterController && _characterController->position().y < FALL_HEIGHT) Dead();
}

void Character::OnCollision(const engine::Collision& collision) {
  engine::Collider* other = collision.collider.Get();
  if (!other) return;
  // The first contact point names the exact part that was touched; the collision's own collider is
  // the fallback.
  engine::Collider* own = !collision.contacts.empty() && collision.contacts[0].thisCollider
                              ? collision.contacts[0].thisCollider.Get()
                              : collision.thisCollider.Get();
  const std::string& tag = other->node()->tag;
  if (tag == k::Tags::SPIKES) {
    Damage(own ? own->node() : nullptr);
  } else if (tag == k::Tags::GROUND) {
    // Undoes the StopRun of a trampoline. Dead figures are excluded, or touching the ground would
    // bring them back.
    if (!_isDead && _valid) {
      _ragdoll->Resurrect();
      _ai->SetEnabled(true);
    }
  } else if (tag == k::Tags::TRAMPOLINE) {
    StopRun();
  } else if (tag == k::Tags::PUPPET_PHYSICS) {
    // A living enemy hurts the owner of the touched part. In the other cases, such as two heroes
    // or a dead enemy, this pair of colliders stops colliding so that the bodies don't block each
    // other.
    if (IsEnemy && !_isDead) {
      if (auto* victim = other->node()->GetComponentInParent<Character>()) victim->Damage(other->node());
    } else if (own) {
      engine::Physics::IgnoreCollision(own, other, true);
    }
  }
}

// The splash budget is spent even by hits after death or without a template. With a count of 2,
// three hits give two splashes, and the third only reaches Dead.
void Character::Damage(engine::Node* colliderTransform) {
  if (_bloodCount > 0) {
    engine::Node* at = colliderTransform ? colliderTransform : _head.Get();
    if (BloodTemplate && at) {
      if (engine::Node* blood = engine::Instantiate(*BloodTemplate, at)) blood->SetActive(true);
    }
    --_bloodCount;
  }
  Dead();
}

void Character::Dead() {
  if (_isDead) return;
  StopRun();
  // Set before the event, so a handler that calls Dead again returns at once.
  _isDead = true;
  PlaySoundAt(SoundType::Death, node()->position());
  OnDead.Raise();
}

// Leaves _isDead alone, which is what lets a ground contact revive the figure later. The AI is
// switched off so that it doesn't keep steering a limp body.
void Character::StopRun() {
  if (_ragdoll) {
    ragdoll::StateSettings settings = ragdoll::StateSettings::Default();
    settings.killDuration = 0.0f;
    _ragdoll->Kill(settings);
  }
  if (_ai) _ai->SetEnabled(false);
}

void Character::SetMoveTarget(engine::Node* nextMoveTarget) {
  if (!_ai) return;
  if (!_enemyAi || !_enemyAi->IsTargetFounded()) _ai->moveTarget = nextMoveTarget;
}

// Null clears the stored record but leaves the visible model unchanged, as UpdateSkin returns
// early.
void Character::SetSkinResourceStaticData(std::shared_ptr<core::Data::Static::ResourceStaticData> value) {
  if (value == _skinResourceStaticData) return;
  _skinResourceStaticData = std::move(value);
  UpdateSkin();
}

void Character::UpdateSkin() {
  if (!_skinResourceStaticData || !_animator) return;
  auto* old = _animator->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  auto skinTemplate = _skinResourceStaticData->Template();
  // The old look stays on, though the new record remains stored.
  if (!skinTemplate) {
    engine::Log::Warning("Character \"" + node()->name + "\": skin \"" + _skinResourceStaticData->Ident +
                         "\" has no template at \"" + _skinResourceStaticData->Path() + "\"");
    return;
  }
  engine::Node* temp = engine::Instantiate(*skinTemplate, nullptr);
  if (!temp) return;
  auto* fresh = temp->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  SkinnedMeshUpdater::UpdateMeshRenderer(old, fresh);
  // The stick figure's limbs are separate meshes on the ragdoll-visual layer: they wear the skin's material.
  if (fresh && fresh->sharedMaterial()) {
    for (auto* limb : _animator->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (limb->node()->layer() == k::Layers::PUPPET_VISUAL) limb->SetSharedMaterial(fresh->sharedMaterial());
  }
  if (_head) {
    // Removes the previous accessories before new ones are attached, so the two sets never mix.
    // Head children without their own MeshRenderer are kept.
    for (engine::Node* child : _head->children())
      if (child->GetComponent<engine::MeshRenderer>()) engine::Destroy(child);
    engine::Node* newHead = nullptr;
    if (auto* animator = temp->GetComponentInChildren<engine::Animator>(true))
      newHead = animator->GetBoneTransform(engine::HumanBodyBones::Head);
    if (newHead) {
      for (engine::Node* child : newHead->children()) {
        if (!child->GetComponent<engine::MeshRenderer>()) continue;
        if (engine::Node* copy = engine::Instantiate(child, _head.Get())) {
          // Copies the placement relative to the head bone: a hat 0.2 above the template's head
          // sits 0.2 above this one.
          copy->SetLocalPosition(child->localPosition());
          copy->SetLocalRotation(child->localRotation());
          copy->SetLocalScale(child->localScale());
        }
      }
    }
  }
  // Only after the copying, which reads from this tree. Removing it at once keeps the spare model
  // from lingering in the scene.
  engine::DestroyImmediate(temp);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Character, "Character");
