/*
 * Starts the sound and the particles once, then schedules the destruction of the whole object, not
 * just of this component.
 */
#include "core/utils/EffectController.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "packages/audio/AudioSource.h"

namespace ru::tovrik::core::Utils {

void EffectController::Start() {
  if (auto* source = GetComponent<audio::AudioSource>()) source->Play();
  auto* particles = GetComponent<engine::ParticleSystem>();
  if (!particles) {
    engine::Log::Warning("EffectController: no particle system on \"" + node()->name + "\"");
    // Without particles there is no duration to wait for, so the object stays, with its sound
    // already started.
    return;
  }
  particles->Play();
  engine::Destroy(node(), particles->duration);
}

ENGINE_REGISTER_COMPONENT(EffectController, "EffectController");

}  // namespace ru::tovrik::core::Utils
