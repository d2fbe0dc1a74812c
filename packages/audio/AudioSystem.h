#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "packages/audio/AudioBackend.h"

namespace audio {

class AudioClip;
class AudioListener;
class RecordingAudioBackend;

// The two mixes a player can set apart: sound effects and the one music stream.
enum class AudioBus { Effects, Music };

// Why sound is held. Focus (the game went to the background) and Advertisement (an advertisement covers
// the game) hold effects and music; Video (a full-screen video plays) holds the music only. Sound resumes
// when no reason is left.
enum class PauseReason : uint8_t { Focus = 1, Advertisement = 2, Video = 4 };

// Where an effect sounds from. spatialBlend 0 plays flat; above 0 the listener pans it and fades it by
// distance (full volume within minDistance, silent beyond maxDistance).
struct Placement {
  glm::vec3 position{0.0f};
  float spatialBlend = 0.0f;
  float minDistance = 60.0f;  // the whole level, seen from the level camera, is at full volume
  float maxDistance = 120.0f;
};

// The engine's sound: one per engine (Engine::Service), made on first use with the silent recording
// back-end, so headless runs and tests never need a sound card; OpenDevice switches to SDL's audio.
//
// It applies the bus volumes and mutes to every sound (final volume = sound volume x bus volume, 0 when
// muted; changing a bus changes sounds already playing), pans and fades sounds placed in the world by the
// enabled AudioListener, and holds sound while paused: a loop started while held starts held, a one-shot
// started while held is dropped (it would come late). Losing the application focus (the engine's pause
// notification) holds with PauseReason::Focus.
class AudioSystem final : public engine::EngineService {
 public:
  explicit AudioSystem(engine::Engine& engine);
  ~AudioSystem() override;

  // The sound of the current engine (made on first use), or null without an engine.
  static AudioSystem* Current();

  // Opens a sound device through SDL's audio. Without one the reason is logged as a note and the silent
  // back-end stays; returns whether a device opened.
  bool OpenDevice();
  // Replaces the back-end; what the old one played stops, the music moves to the new one.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *_backend; }
  // The silent back-end's record, or null while a device plays.
  RecordingAudioBackend* recorder();

  float volume(AudioBus bus) const { return _buses[Index(bus)].volume; }
  // Clamped to 0..1.
  void SetVolume(AudioBus bus, float volume);
  bool muted(AudioBus bus) const { return _buses[Index(bus)].muted; }
  void SetMuted(AudioBus bus, bool muted);
  // Raised after any volume or mute change.
  engine::Event<> onSettingsChanged;

  // Starts an effect at `volume` (0..1), placed as given; 0 when nothing plays.
  VoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, const Placement& placement = Placement());
  // A one-shot effect placed in the world, owned by no component.
  VoiceId PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const glm::vec3& position, float volume = 1.0f);
  void Stop(VoiceId voice);
  // A voice's own pause (AudioSource.Pause), on top of the system's holds.
  void SetVoicePaused(VoiceId voice, bool paused);
  void SetVoiceVolume(VoiceId voice, float volume);
  bool IsPlaying(VoiceId voice);

  // Loops the clip as the music; the clip already playing goes on without a restart.
  void PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f);
  void StopMusic();
  // The clip of the music stream, or null.
  const AudioClip* music() const { return _music.get(); }

  void SetPaused(PauseReason reason, bool paused);
  bool effectsHeld() const;
  bool musicHeld() const { return _holds != 0; }

  // Internal: the listener components announce themselves; the last enabled one hears (with none, the
  // main camera does).
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

 private:
  struct Bus {
    float volume = 1.0f;
    bool muted = false;
  };
  struct Voice {
    float volume;  // before the bus
    bool paused = false;
  };
  static int Index(AudioBus bus) { return bus == AudioBus::Music ? 1 : 0; }
  float Gain(AudioBus bus) const;
  void ApplyBus(AudioBus bus);
  void ApplyHolds();
  void EndOfFrame();

  engine::Engine& _engine;
  std::unique_ptr<AudioBackend> _backend;
  Bus _buses[2];
  std::map<VoiceId, Voice> _voices;
  std::shared_ptr<AudioClip> _music;
  float _musicVolume = 1.0f;
  uint8_t _holds = 0;
  std::vector<AudioListener*> _listeners;
  int _phaseId = 0;
  engine::EventToken _pauseToken = 0;
};

}  // namespace audio
