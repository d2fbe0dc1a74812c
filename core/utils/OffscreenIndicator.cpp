#include "core/utils/OffscreenIndicator.h"

#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

namespace ru::tovrik::core::Utils {

void OffscreenIndicator::SetOwner(engine::Node* owner) {
  _owner = owner;
  Follow();
}

void OffscreenIndicator::SetTarget(engine::Node* target) {
  _target = target;
  Follow();
}

void OffscreenIndicator::Follow() {
  if (engine::Node* owner = _owner.Get()) node()->SetPosition(owner->position());
  if (engine::Node* target = _target.Get()) {
    // Looking at a point on top of itself has no direction; keep the rotation then.
    if (glm::length(target->position() - node()->position()) > 1e-6f) node()->LookAt(target->position());
  }
}

ENGINE_REGISTER_COMPONENT(OffscreenIndicator, "OffscreenIndicator");

}  // namespace ru::tovrik::core::Utils
