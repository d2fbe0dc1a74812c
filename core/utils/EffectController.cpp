#include "core/utils/EffectController.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"

namespace ru::tovrik::core::Utils {

void EffectController::Start() {
  // The engine has no audio sources; sound effects are not played.
  auto* particles = GetComponent<engine::ParticleSystem>();
  if (!particles) {
    engine::Log::Warning("EffectController: no particle system on \"" + node()->name + "\"");
    return;
  }
  particles->Play();
  engine::Destroy(node(), particles->duration);
}

ENGINE_REGISTER_COMPONENT(EffectController, "EffectController");

}  // namespace ru::tovrik::core::Utils
