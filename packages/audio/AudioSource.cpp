/*
 * Plays a scene object's clip through the shared audio system and remembers the handle of its main
 * voice. Play resolves the clip path, captures the object's position and asks the system for a
 * voice; pausing, stopping and the playing test then work through that handle. One-shots take the
 * same route, but their handle is not kept.
 */
#include "packages/audio/AudioSource.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "packages/audio/AudioClip.h"
#include "packages/audio/AudioSystem.h"

ENGINE_REGISTER_COMPONENT(audio::AudioSource, "AudioSource");

namespace audio {

namespace {
// Stop paths never make the audio system: at engine shutdown it may be gone already.
AudioSystem* Existing() {
  engine::Engine* engine = engine::Engine::TryCurrent();
  return engine ? engine->TryService<AudioSystem>() : nullptr;
}
}  // namespace

std::shared_ptr<AudioClip> AudioSource::sharedClip() {
  // The path is the cache key and a failed load is cached as well, so a missing clip is looked up
  // and logged again only after the path changes.
  if (clip != _resolvedPath) {
    _resolvedPath = clip;
    _resolved = nullptr;
    if (!clip.empty()) {
      _resolved = engine::LoadResource<AudioClip>(clip);
      if (!_resolved) engine::Log::Warning("AudioSource: no sound clip \"" + clip + "\" on \"" + node()->name + "\"");
    }
  }
  return _resolved;
}

void AudioSource::Play() {
  AudioSystem* system = AudioSystem::Current();
  if (!system) return;
  if (_voice) system->Stop(_voice);
  _paused = false;
  Placement placement;
  placement.position = node()->position();
  placement.spatialBlend = spatialBlend;
  // The handle is 0 when the system refuses, as with a missing clip or a non-looping one during a
  // hold; the other methods then find nothing to act on.
  _voice = system->Play(sharedClip(), volume, loop, placement);
}

void AudioSource::Stop() {
  if (AudioSystem* system = Existing(); system && _voice) system->Stop(_voice);
  _voice = 0;
  _paused = false;
}

void AudioSource::Pause() {
  if (AudioSystem* system = Existing(); system && _voice) system->SetVoicePaused(_voice, true);
  _paused = _voice != 0;
}

void AudioSource::UnPause() {
  if (AudioSystem* system = Existing(); system && _voice) system->SetVoicePaused(_voice, false);
  _paused = false;
}

void AudioSource::PlayOneShot(float volumeScale) {
  if (AudioSystem* system = AudioSystem::Current()) {
    Placement placement;
    placement.position = node()->position();
    placement.spatialBlend = spatialBlend;
    // The returned handle is dropped, which is why Stop and Pause cannot reach this sound.
    system->Play(sharedClip(), volume * volumeScale, false, placement);
  }
}

bool AudioSource::isPlaying() const {
  AudioSystem* system = Existing();
  return system && _voice && system->IsPlaying(_voice);
}

void AudioSource::OnEnable() {
  // The flag outlives disabling, so automatic play happens once in the component's life.
  if (!playOnAwake || _playedOnAwake) return;
  _playedOnAwake = true;
  Play();
}

void AudioSource::OnDisable() { Stop(); }

// Harmless after OnDisable has run, since Stop clears the handle.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace audio
