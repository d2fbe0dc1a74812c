#pragma once
#include <cstdint>
#include <memory>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Prefab;
class Animator;
struct Collision;
}  // namespace engine
namespace ragdoll {
class ActiveRagdoll;
}
namespace ru::tovrik::core::Data::Static {
class ResourceStaticData;
}

namespace ru::tovrik::game {

class CharacterAI;
class Enemy;

// The life of a stick figure (hero, skin bearer or enemy), on the root of its template. It decides when
// the figure has reached the exit (stopped at an "Exit" target), when it dies (below y = -10, spikes,
// bombs, enemy contact), when it goes limp (trampoline) and gets up again (ground), and dresses it in a
// skin. Template layout: a descendant "Character Controller" with the CharacterAI (and Enemy on enemies)
// and the animated model below it; a descendant "Ragdoll" with the active ragdoll whose body parts are
// tagged "PuppetPhysics" (heroes, skin bearers) or "Enemy" (enemies).
class Character : public engine::Behaviour {
 public:
  static constexpr const char* CHARACTER_CONTROLLER_NAME = "Character Controller";
  static constexpr const char* RAGDOLL_NAME = "Ragdoll";
  static constexpr float FALL_HEIGHT = -10.0f;

  bool IsEnemy = false;
  bool IsSkin = false;
  engine::Event<> OnDead;  // raised once, when the figure dies
  engine::Event<> OnExit;  // raised once, when the figure reaches the exit
  std::shared_ptr<engine::Prefab> BloodTemplate;  // splash spawned where the figure is hurt
  std::shared_ptr<engine::Prefab> PopUpTemplate;  // marker attached to the head at creation

  bool IsDead() const { return _isDead; }
  bool HasExit() const { return _hasExit; }
  const std::shared_ptr<core::Data::Static::ResourceStaticData>& SkinResourceStaticData() const {
    return _skinResourceStaticData;
  }
  // Stores a different skin and applies it; the same record does nothing.
  void SetSkinResourceStaticData(std::shared_ptr<core::Data::Static::ResourceStaticData> value);

  // Kills the figure (idempotent): it goes limp, stops walking and raises OnDead.
  void Dead();
  // Hurts the figure at a body part (the head when null): one blood splash while any are left, then Dead().
  void Damage(engine::Node* colliderTransform);
  // The figure goes limp at once and stops walking.
  void StopRun();
  // Changes the walking target, unless this is an enemy that has locked onto a victim.
  void SetMoveTarget(engine::Node* nextMoveTarget);
  // Puts the skin record's model (mesh, bones, materials, head accessories) on this figure; the limb meshes
  // of the model (ragdoll-visual layer) take the skin's material.
  void UpdateSkin();
  // Contact handler of the body parts.
  void OnCollision(const engine::Collision& collision);

  CharacterAI* ai() const { return _ai.Get(); }
  Enemy* enemyAi() const { return _enemyAi.Get(); }
  ragdoll::ActiveRagdoll* ragdoll() const { return _ragdoll.Get(); }
  engine::Node* characterController() const { return _characterController.Get(); }
  engine::Node* head() const { return _head.Get(); }
  int32_t bloodCount() const { return _bloodCount; }
  // Whether the template gave everything the figure needs (controller, AI, ragdoll, head bone).
  bool valid() const { return _valid; }

  template <class V>
  void Visit(V& v) {
    v("IsEnemy", IsEnemy);
    v("IsSkin", IsSkin);
    v("OnDead", OnDead);
    v("OnExit", OnExit);
    v("BloodTemplate", BloodTemplate);
    v("PopUpTemplate", PopUpTemplate);
  }
  static void Actions(engine::ActionTable<Character>& t) {
    t("Dead", &Character::Dead);
    t("StopRun", &Character::StopRun);
  }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::Node> _head;
  int32_t _bloodCount = 1;
  bool _isDead = false;
  engine::Ref<engine::Node> _characterController;
  engine::Ref<CharacterAI> _ai;
  engine::Ref<Enemy> _enemyAi;
  engine::Ref<ragdoll::ActiveRagdoll> _ragdoll;
  engine::Ref<engine::Animator> _animator;
  bool _hasExit = false;
  std::shared_ptr<core::Data::Static::ResourceStaticData> _skinResourceStaticData;
  bool _valid = false;
};

}  // namespace ru::tovrik::game
