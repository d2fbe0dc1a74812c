#include "game/core/BlobShadow.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "game/core/Character.h"

namespace ru::tovrik::game {

void BlobShadow::Start() {
  auto* figure = GetComponentInParent<Character>();
  _figure = figure ? figure->node() : node()->parent();
  _renderer = GetComponent<engine::Renderer>();
}

void BlobShadow::LateUpdate() {
  engine::Node* figure = _figure.Get();
  engine::Renderer* renderer = _renderer.Get();
  if (!figure || !renderer) return;
  // Only a drawn frame shows the shadow: runs without a picture (level checks, simulations) skip its ray.
  // Queries leave the simulation as it is, so outcomes are the same either way.
  if (!engine::RenderSystem::FrameIsDrawn()) return;
  glm::vec3 body(0.0f);
  int parts = 0;
  bool stale = _parts.empty();
  for (auto& part : _parts) {
    engine::Rigidbody* rigidbody = part.Get();
    if (!rigidbody) {
      stale = true;
      continue;
    }
    if (!rigidbody->node()->activeInHierarchy()) continue;
    body += rigidbody->node()->position();
    ++parts;
  }
  if (stale) {
    // First frame, or a part was destroyed: collect the figure's parts again (inactive ones too, so a part
    // switched back on later still counts).
    _parts.clear();
    body = glm::vec3(0.0f);
    parts = 0;
    for (auto* rigidbody : figure->GetComponentsInChildren<engine::Rigidbody>(true)) {
      _parts.emplace_back(rigidbody);
      if (!rigidbody->node()->activeInHierarchy()) continue;
      body += rigidbody->node()->position();
      ++parts;
    }
  }
  body = parts ? body / float(parts) : figure->position();
  // From a little above the body's centre, so the figure's own feet sinking into a platform still find it.
  engine::RaycastHit hit;
  bool found = engine::Physics::Raycast(body + glm::vec3(0, 0.3f, 0), glm::vec3(0, -1, 0), hit, MaxDistance + 0.3f,
                                        GroundLayers, engine::QueryTriggerInteraction::Ignore);
  renderer->SetEnabled(found);
  if (!found) return;
  float height = std::max(0.0f, hit.distance - 0.3f);
  float k = std::clamp(1.0f - height / MaxDistance, 0.0f, 1.0f);
  node()->SetPositionAndRotation(hit.point + glm::vec3(0, Lift, 0), glm::quat(glm::radians(glm::vec3(90, 0, 0))));
  float size = Size * (0.45f + 0.55f * k);
  node()->SetLocalScale(glm::vec3(size) / glm::max(figure->lossyScale(), glm::vec3(1e-4f)));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::BlobShadow, "BlobShadow");
