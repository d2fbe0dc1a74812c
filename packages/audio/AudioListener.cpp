/*
 * Keeps the component in the audio system's list of listeners for as long as it is enabled.
 */
#include "packages/audio/AudioListener.h"

#include "engine/assets/TypeRegistry.h"
#include "packages/audio/AudioSystem.h"

ENGINE_REGISTER_COMPONENT(audio::AudioListener, "AudioListener");

namespace audio {

void AudioListener::OnEnable() {
  if (AudioSystem* system = AudioSystem::Current()) system->AddListener(this);
}

void AudioListener::OnDisable() {
  // Only looks for an existing audio system, since disabling must not create one during shutdown.
  engine::Engine* engine = engine::Engine::TryCurrent();
  if (AudioSystem* system = engine ? engine->TryService<AudioSystem>() : nullptr) system->RemoveListener(this);
}

}  // namespace audio
