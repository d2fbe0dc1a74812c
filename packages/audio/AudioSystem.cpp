/*
 * Mixes effects and music over a replaceable back-end. Play works out a voice's own gain and pan
 * from its placement and the current listener, then multiplies by the bus gain; the voice table
 * keeps the gain without the bus, so volume and mute changes can be reapplied at any time. Pause
 * reasons are collected as bits and combined with each voice's own pause. At the end of a frame
 * the back-end is updated and finished voices are dropped from the table.
 */
#include "packages/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "packages/audio/AudioClip.h"
#include "packages/audio/AudioListener.h"
#include "packages/audio/SdlAudioBackend.h"
#include "packages/audio/RecordingAudioBackend.h"

namespace audio {

namespace {
// The reasons that hold back effects; a reason outside this mask leaves them running.
constexpr uint8_t EFFECT_HOLDS = uint8_t(PauseReason::Focus) | uint8_t(PauseReason::Advertisement);
// A sound this far to the side of the listener (world units, about half a level's width) is fully panned.
constexpr float PAN_WIDTH = 12.0f;
}

// Starts on the silent recorder, so the other methods have a back-end to call before a device is
// opened, or without one.
AudioSystem::AudioSystem(engine::Engine& engine)
    : _engine(engine), _backend(std::make_unique<RecordingAudioBackend>()) {
  _phaseId = engine.AddPhaseCallback(engine::FramePhase::EndOfFrame, 0, [this] { EndOfFrame(); });
  _pauseToken = engine.onApplicationPause.Add([this](bool paused) { SetPaused(PauseReason::Focus, paused); });
}

AudioSystem::~AudioSystem() {
  // Both callbacks capture this, so they must be gone before the object is.
  _engine.RemovePhaseCallback(_phaseId);
  _engine.onApplicationPause.Remove(_pauseToken);
}

AudioSystem* AudioSystem::Current() {
  engine::Engine* engine = engine::Engine::TryCurrent();
  return engine ? &engine->Service<AudioSystem>() : nullptr;
}

bool AudioSystem::OpenDevice() {
  std::string error;
  auto device = SdlAudioBackend::Open(error);
  // On failure the back-end in use stays in place.
  if (!device) {
    engine::Log::Info("Audio: no sound device (" + error + "); playing silently");
    return false;
  }
  engine::Log::Info("Audio: playing through " + device->name());
  SetBackend(std::move(device));
  return true;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // The handles belong to the old back-end, so its voices are stopped and forgotten before it is
  // replaced; effects are not carried over.
  for (auto& [id, voice] : _voices) _backend->StopEffect(id);
  _voices.clear();
  _backend->StopMusic();
  _backend = std::move(backend);
  // Music is carried over: the clip is started afresh on the new back-end and paused at once if a
  // hold is active.
  if (_music) {
    _backend->PlayMusic(*_music, _musicVolume * Gain(AudioBus::Music));
    if (musicHeld()) _backend->SetMusicPaused(true);
  }
}

// Null while another kind of back-end, such as a sound device, is in use.
RecordingAudioBackend* AudioSystem::recorder() { return dynamic_cast<RecordingAudioBackend*>(_backend.get()); }

float AudioSystem::Gain(AudioBus bus) const {
  const Bus& b = _buses[Index(bus)];
  return b.muted ? 0.0f : b.volume;
}

void AudioSystem::SetVolume(AudioBus bus, float volume) {
  float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  // An unchanged value returns early, so onSettingsChanged is raised only for real changes.
  if (_buses[Index(bus)].volume == v) return;
  _buses[Index(bus)].volume = v;
  ApplyBus(bus);
}

void AudioSystem::SetMuted(AudioBus bus, bool muted) {
  if (_buses[Index(bus)].muted == muted) return;
  _buses[Index(bus)].muted = muted;
  ApplyBus(bus);
}

void AudioSystem::ApplyBus(AudioBus bus) {
  if (bus == AudioBus::Music) {
    if (_music) _backend->SetMusicVolume(_musicVolume * Gain(AudioBus::Music));
  } else {
    // The stored volume excludes the bus gain: a voice at 0.8 on a bus at 0.5 plays at 0.4, and
    // returns to 0.4 after a mute is lifted.
    for (auto& [id, voice] : _voices) _backend->SetEffectVolume(id, voice.volume * Gain(AudioBus::Effects));
  }
  onSettingsChanged.Raise();
}

VoiceId AudioSystem::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, const Placement& placement) {
  if (!clip) return 0;
  // A one-shot requested during a hold is dropped rather than played late; a loop is started and
  // paused below, to be heard when the hold ends.
  if (effectsHeld() && !loop) return 0;
  float gain = std::clamp(volume, 0.0f, 1.0f);
  float pan = 0.0f;
  engine::Node* ear = _listeners.empty() ? nullptr : _listeners.back()->node();
  if (!ear)
    if (engine::Camera* camera = engine::Camera::main()) ear = camera->node();
  if (placement.spatialBlend > 0.0f && ear) {
    glm::vec3 local = ear->InverseTransformPoint(placement.position);
    float distance = glm::length(placement.position - ear->position());
    // The lower limit keeps the division valid when both distances are equal.
    float span = std::max(placement.maxDistance - placement.minDistance, 1e-3f);
    float fade = std::clamp(1.0f - (distance - placement.minDistance) / span, 0.0f, 1.0f);
    float blend = std::clamp(placement.spatialBlend, 0.0f, 1.0f);
    // With distances from 5 to 25, a sound at 15 has fade 0.5; at blend 0.5 the gain is multiplied
    // by 0.75.
    gain *= 1.0f - blend + blend * fade;
    // Half the pan width to the side, 6 units, gives 0.5, and blend 0.5 reduces that to 0.25.
    pan = blend * std::clamp(local.x / PAN_WIDTH, -1.0f, 1.0f);
  }
  VoiceId id = _backend->PlayEffect(*clip, gain * Gain(AudioBus::Effects), pan, loop);
  if (id == 0) return 0;
  _voices[id] = {gain};
  if (effectsHeld()) _backend->SetEffectPaused(id, true);
  return id;
}

VoiceId AudioSystem::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const glm::vec3& position, float volume) {
  Placement placement;
  placement.position = position;
  placement.spatialBlend = 1.0f;
  return Play(clip, volume, false, placement);
}

void AudioSystem::Stop(VoiceId voice) {
  // Only a handle still in the table reaches the back-end, so stopping a finished or unknown voice
  // does nothing.
  if (_voices.erase(voice)) _backend->StopEffect(voice);
}

void AudioSystem::SetVoicePaused(VoiceId voice, bool paused) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || it->second.paused == paused) return;
  it->second.paused = paused;
  // Unpausing during a hold only records the wish; ApplyHolds lets the voice sound once the hold
  // ends.
  _backend->SetEffectPaused(voice, paused || effectsHeld());
}

void AudioSystem::SetVoiceVolume(VoiceId voice, float volume) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  // Replaces the whole gain set at the start, including its distance fade.
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  _backend->SetEffectVolume(voice, it->second.volume * Gain(AudioBus::Effects));
}

bool AudioSystem::IsPlaying(VoiceId voice) { return _voices.count(voice) && _backend->IsEffectPlaying(voice); }

void AudioSystem::PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (!clip) return;
  _musicVolume = std::clamp(volume, 0.0f, 1.0f);
  // Asking for the clip that is already set changes only its volume, so the music does not start
  // over.
  if (_music == clip) {
    _backend->SetMusicVolume(_musicVolume * Gain(AudioBus::Music));
    return;
  }
  // Remembered whether or not the back-end can play it, so a later SetBackend tries it again.
  _music = clip;
  _backend->PlayMusic(*clip, _musicVolume * Gain(AudioBus::Music));
  if (musicHeld()) _backend->SetMusicPaused(true);
}

void AudioSystem::StopMusic() {
  if (!_music) return;
  _music.reset();
  _backend->StopMusic();
}

bool AudioSystem::effectsHeld() const { return (_holds & EFFECT_HOLDS) != 0; }

void AudioSystem::SetPaused(PauseReason reason, bool paused) {
  uint8_t before = _holds;
  // Each reason owns its bits: if focus is lost during an advertisement, effects stay held until
  // both reasons are cleared.
  _holds = paused ? uint8_t(_holds | uint8_t(reason)) : uint8_t(_holds & ~uint8_t(reason));
  if (before != _holds) ApplyHolds();
}

void AudioSystem::ApplyHolds() {
  for (auto& [id, voice] : _voices) _backend->SetEffectPaused(id, voice.paused || effectsHeld());
  if (_music) _backend->SetMusicPaused(musicHeld());
}

void AudioSystem::AddListener(AudioListener* listener) {
  // Removing first prevents a double entry and moves a listener that is enabled again to the back,
  // where Play looks for the ear.
  RemoveListener(listener);
  _listeners.push_back(listener);
}

void AudioSystem::RemoveListener(AudioListener* listener) { std::erase(_listeners, listener); }

void AudioSystem::EndOfFrame() {
  // Must come before the clean-up, because the recorder ends its voices by this time. Unscaled
  // time keeps that independent of the game's time scale.
  _backend->Update(_engine.time().unscaledTime);
  // Voices that ended by themselves leave the table.
  std::erase_if(_voices, [this](const auto& entry) { return !_backend->IsEffectPlaying(entry.first); });
}

}  // namespace audio
