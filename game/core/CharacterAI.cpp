#include "game/core/CharacterAI.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

bool CharacterAI::CanAttack() const { return MathUtils::ApproximatelyZero(state.move); }

void CharacterAI::Update() {
  if (!moveTarget) return;
  float speed = walkByDefault ? 0.5f : 1.0f;
  glm::vec3 targetPosition = moveTarget->position();
  glm::vec3 direction = targetPosition - node()->position();
  float distance = glm::length(direction);
  // Orthonormalise against the figure's up: walk in its own horizontal plane with a unit direction (a target
  // straight above or below still gives a direction, one perpendicular to the up vector).
  direction = MathUtils::OrthoNormalize(glm::normalize(node()->up()), direction);
  float stopDistance = MathUtils::ApproximatelyZero(state.move) ? stoppingDistance * stoppingThreshold : stoppingDistance;
  state.crouch = false;
  state.move = distance > stopDistance ? direction * speed : glm::vec3(0.0f);
  state.lookPos = targetPosition;
  if (CanAttack()) attackTimer += engine::Time::deltaTime();
  else attackTimer = 0.0f;
  state.actionIndex = attackTimer > 0.5f ? 1 : 0;
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::CharacterAI, "CharacterAI");
