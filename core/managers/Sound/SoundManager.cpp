/*
 * Turns sound and music kinds into audio clips and passes them to the current audio system.
 * Effects go from Play or PlayAt through PlayPlaced, which loads the clip and starts it; music is
 * loaded in PlayMusic, with the same treatment of an absent clip. Volumes and mutes are not kept
 * here, since their getters and setters work directly on the audio system's two buses. TryPlay and
 * TryPlayAt serve callers that may run with no manager registered.
 */
#include "core/managers/Sound/SoundManager.h"

#include "core/managers/GameManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "packages/audio/AudioClip.h"
#include "packages/audio/AudioSystem.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Sound::SoundManager, "SoundManager");

namespace ru::tovrik::core::Managers::Sound {

namespace {
// An audio system must be current before a clip is started or a volume is read or set.
audio::AudioSystem& Audio() { return *audio::AudioSystem::Current(); }
}  // namespace

std::string SoundManager::SoundPath(const std::string& soundType) { return "Audio/Sounds/" + soundType; }

std::string SoundManager::MusicPath(const std::string& musicType) {
  return "Audio/Music/" + (musicType.empty() ? std::string("Main") : musicType);
}

void SoundManager::Missing(const std::string& path) {
  // insert reports true only for a path not yet in the set, which limits the warning to once per
  // path. Full paths are stored, so a sound and a music kind of the same name are warned about
  // separately.
  if (_missing.insert(path).second) engine::Log::Warning("SoundManager: no sound clip \"" + path + "\"");
}

void SoundManager::Play(const std::string& soundType, float volume) { PlayPlaced(soundType, volume, nullptr); }

void SoundManager::PlayAt(const std::string& soundType, const glm::vec3& position, float volume) {
  audio::Placement placement;
  placement.position = position;
  placement.spatialBlend = 1.0f;
  PlayPlaced(soundType, volume, &placement);
}

void SoundManager::PlayPlaced(const std::string& soundType, float volume, const audio::Placement* placement) {
  std::string path = SoundPath(soundType);
  auto clip = engine::LoadResource<audio::AudioClip>(path);
  if (!clip) return Missing(path);
  engine::Log::Debug("SoundManager: Play " + soundType);
  // A null placement becomes a default one. Otherwise the caller's is copied for the call, so
  // PlayAt can keep it on its stack.
  Audio().Play(clip, volume, false, placement ? *placement : audio::Placement());
}

void SoundManager::PlayMusic(const std::string& musicType) {
  std::string path = MusicPath(musicType);
  auto clip = engine::LoadResource<audio::AudioClip>(path);
  if (!clip) return Missing(path);
  Audio().PlayMusic(clip);
}

void SoundManager::StopMusic() { Audio().StopMusic(); }
// Hold and release name the same reason, Video, so that ResumeMusic addresses the hold set here.
void SoundManager::PauseMusic() { Audio().SetPaused(audio::PauseReason::Video, true); }
void SoundManager::ResumeMusic() { Audio().SetPaused(audio::PauseReason::Video, false); }

float SoundManager::SoundVolume() const { return Audio().volume(audio::AudioBus::Effects); }
void SoundManager::SetSoundVolume(float volume) { Audio().SetVolume(audio::AudioBus::Effects, volume); }
bool SoundManager::SoundMuted() const { return Audio().muted(audio::AudioBus::Effects); }
void SoundManager::SetSoundMuted(bool muted) { Audio().SetMuted(audio::AudioBus::Effects, muted); }
float SoundManager::MusicVolume() const { return Audio().volume(audio::AudioBus::Music); }
void SoundManager::SetMusicVolume(float volume) { Audio().SetVolume(audio::AudioBus::Music, volume); }
bool SoundManager::MusicMuted() const { return Audio().muted(audio::AudioBus::Music); }
void SoundManager::SetMusicMuted(bool muted) { Audio().SetMuted(audio::AudioBus::Music, muted); }

SoundManager* SoundManager::Find() {
  auto* root = GameManager::instance;
  // HasManager is asked first, so an unregistered manager gives null without GetManager being
  // called for it.
  if (!root || !root->HasManager<SoundManager>()) return nullptr;
  return root->GetManager<SoundManager>();
}

void SoundManager::TryPlay(const std::string& soundType, float volume) {
  // Looked up again on each call, so a manager registered later is found by the next sound.
  if (SoundManager* manager = Find()) manager->Play(soundType, volume);
}

void SoundManager::TryPlayAt(const std::string& soundType, const glm::vec3& position, float volume) {
  if (SoundManager* manager = Find()) manager->PlayAt(soundType, position, volume);
}

}  // namespace ru::tovrik::core::Managers::Sound
