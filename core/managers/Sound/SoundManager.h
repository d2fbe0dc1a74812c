#pragma once
#include <set>
#include <string>

#include <glm/vec3.hpp>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace audio {
struct Placement;
}

namespace ru::tovrik::core::Managers::Sound {

// Sound effects and music by kind (Constants::SoundType, Constants::MusicType) over the engine's audio:
// a kind names its clip, "Audio/Sounds/<kind>" or "Audio/Music/<kind>" ("Main" for the empty music kind).
// A kind without a clip is logged once and stays silent. Volumes and mutes are those of the engine's audio
// mixes (the desktop keeps them in its settings); the music holds while a full-screen video plays.
class SoundManager : public engine::Behaviour, public IBaseManager {
 public:
  // Resource paths of a kind's clip.
  static std::string SoundPath(const std::string& soundType);
  static std::string MusicPath(const std::string& musicType);

  // Plays a sound effect once at `volume` (0..1) of the effects mix.
  void Play(const std::string& soundType, float volume = 1.0f);
  // The same, sounding from a place in the world (panned as the listener sees it).
  void PlayAt(const std::string& soundType, const glm::vec3& position, float volume = 1.0f);
  // Loops the kind's music; the music already playing goes on without a restart.
  void PlayMusic(const std::string& musicType);
  void StopMusic();
  // Holds and releases the music around a full-screen video; releasing without a hold does nothing.
  void PauseMusic();
  void ResumeMusic();

  float SoundVolume() const;
  void SetSoundVolume(float volume);
  bool SoundMuted() const;
  void SetSoundMuted(bool muted);
  float MusicVolume() const;
  void SetMusicVolume(float volume);
  bool MusicMuted() const;
  void SetMusicMuted(bool muted);

  // The registered sound manager, or null (development scenes and tests run without the root object).
  static SoundManager* Find();
  // Plays a sound effect when a sound manager is registered; nothing otherwise.
  static void TryPlay(const std::string& soundType, float volume = 1.0f);
  static void TryPlayAt(const std::string& soundType, const glm::vec3& position, float volume = 1.0f);

 private:
  void PlayPlaced(const std::string& soundType, float volume, const audio::Placement* placement);
  void Missing(const std::string& path);
  std::set<std::string> _missing;
};

}  // namespace ru::tovrik::core::Managers::Sound
