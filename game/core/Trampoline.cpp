/*
 * Collects contacts from its own collider and its children's, then throws the touching figure in
 * the next FixedUpdate. OnContact only stores the collision; all changes to bodies happen in
 * FixedUpdate.
 */
#include "game/core/Trampoline.h"

#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Character.h"
#include "game/core/utils/ColliderProxy.h"
#include "game/core/utils/LevelSound.h"

namespace ru::tovrik::game {

void Trampoline::Start() {
  for (engine::Node* child : node()->children()) {
    // Only direct children with a box collider get a proxy, which forwards their contacts to
    // OnContact.
    if (!child->GetComponent<engine::BoxCollider>()) continue;
    auto* proxy = child->AddComponent<ColliderProxy>();
    proxy->Callback.Add(this, &Trampoline::OnContact);
  }
}

void Trampoline::OnContact(const engine::Collision& collision) {
  if (!_lastCollision) _lastCollision = collision;
}

void Trampoline::FixedUpdate() {
  if (!_lastCollision) return;
  engine::Collision contact = std::move(*_lastCollision);
  // Cleared before the early returns, so a contact with something that is no figure is used up and
  // the next one can be stored.
  _lastCollision.reset();
  engine::Collider* other = contact.collider.Get();
  if (!other) return;
  auto* character = other->node()->GetComponentInParent<Character>();
  if (!character) return;
  const std::string& tag = other->node()->tag;
  glm::vec3 impulse = node()->TransformPoint(Force);
  for (auto* body : character->GetComponentsInChildren<engine::Rigidbody>()) {
    // The tag of the touched part selects which of the figure's bodies are thrown.
    if (body->node()->tag != tag) continue;
    // Motion is wiped first, so the throw does not depend on how fast the figure fell.
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->AddForce(impulse, engine::ForceMode::Impulse);
  }
  if (BounceAnimation) BounceAnimation->SetActive(true);
  PlaySoundAt(SoundType::Trampoline, node()->position());
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Trampoline, "Trampoline");
