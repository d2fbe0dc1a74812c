/*
 * Launches an arrow as a dynamic body and, on its first usable contact, turns it into a plain
 * child of whatever it hit.
 */
#include "game/core/Arrow.h"

#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Layers.h"
#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void Arrow::Shoot(const glm::vec3& direction) {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  // Must come before the impulse, since a kinematic body does not respond to forces. With a unit
  // direction and a mass of 2, the impulse of 100 adds a speed of 50.
  body->SetIsKinematic(false);
  body->AddForce(direction * SHOOT_IMPULSE, engine::ForceMode::Impulse);
  PlaySoundAt(SoundType::ArrowShot, node()->position());
}

void Arrow::OnCollisionEnter(const engine::Collision& collision) {
  // Several contacts of one step arrive together; the first one decides where the arrow sticks.
  if (_stuck) return;
  engine::Node* hit = collision.node();
  // Returns before _stuck is set, so a later contact can still make the arrow stick.
  if (!hit) return;
  _stuck = true;
  node()->SetParent(hit, true);
  core::Utils::SceneObjectUtils::MoveToLayer(node(), k::Layers::IGNORE_ALL);
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->SetVelocity(glm::vec3(0.0f));
    engine::Destroy(body);
  }
  if (auto* box = GetComponent<engine::BoxCollider>()) engine::Destroy(box);
  // Without contact points the arrow stays where it was when it hit.
  if (!collision.contacts.empty()) node()->SetPosition(collision.contacts[0].point);
  PlaySoundAt(SoundType::ArrowHit, node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Arrow, "Arrow");
