#include "game/core/Bomb.h"

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "game/core/Character.h"
#include "packages/audio/AudioSource.h"
#include "packages/audio/AudioSystem.h"

namespace ru::tovrik::game {

void Bomb::OnCollisionEnter(const engine::Collision& collision) {
  engine::Node* other = collision.node();
  if (other && engine::LayerMask::Contains(LayersToExplode, other->layer())) Boom();
}

void Bomb::Boom() {
  // Several contacts of one step (or a second bomb's blast) must not set it off twice.
  if (_exploding) return;
  _exploding = true;
  Invoke("Explosion", 0.01, [this] { Explosion(); });
  glm::vec3 position = node()->position();
  for (engine::Collider* collider : engine::Physics::OverlapSphere(position, Radius, LayersToDamage)) {
    if (auto* character = collider->node()->GetComponentInParent<Character>()) character->Damage(nullptr);
  }
  if (!ExplosionTemplate) return;
  engine::Node* effect = engine::Instantiate(*ExplosionTemplate, position, node()->rotation());
  if (!effect) return;
  // The blast's flash is the effect's cue (a screen flash from the level's feedback), not a light: the scene
  // draws with one directional light (Light::main), so a light the effect carries is switched off, and the
  // bomb's own light goes too.
  if (auto* light = effect->GetComponentInChildren<engine::Light>()) {
    light->SetEnabled(false);
    if (auto* own = GetComponent<engine::Light>()) engine::Destroy(own);
  }
  // Likewise its sound: the fuse stops, and the blast is heard once, from where the bomb was (the effect's
  // own source stays off, so the blast never doubles).
  if (auto* sound = effect->GetComponentInChildren<audio::AudioSource>()) {
    sound->SetEnabled(false);
    if (auto* own = GetComponent<audio::AudioSource>()) engine::Destroy(own);
    if (auto* system = audio::AudioSystem::Current())
      system->PlayClipAtPoint(sound->sharedClip(), position, sound->volume);
  }
  engine::Destroy(effect, 1.5);
}

void Bomb::Explosion() {
  glm::vec3 position = node()->position();
  for (engine::Collider* collider : engine::Physics::OverlapSphere(position, Radius, LayersToDamage)) {
    if (auto* body = collider->node()->GetComponentInParent<engine::Rigidbody>())
      body->AddExplosionForce(Force, position, Radius, 0.0f, engine::ForceMode::Force);
  }
  engine::Destroy(node());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Bomb, "Bomb");
