#pragma once
#include <map>
#include <string>
#include <vector>

#include "packages/audio/AudioBackend.h"

namespace audio {

// What the recorder saw, in call order. `time` is the engine's real time of the call; `clip` the clip's
// resource path; `volume` the final volume (0 when muted).
struct AudioEvent {
  enum class Kind { Play, Stop, Pause, Resume, Volume, MusicPlay, MusicStop, MusicPause, MusicResume, MusicVolume };
  Kind kind;
  std::string clip;
  double time = 0.0;
  float volume = 0.0f;
  float pan = 0.0f;
  bool loop = false;
  VoiceId voice = 0;
};

// The silent back-end of headless runs and tests: nothing is heard, every call is recorded, and voices
// end when their clip's length of real time has passed (a looping one never does), so a test can assert
// what would have played without a sound card. A long run keeps the newest MAX_EVENTS events.
class RecordingAudioBackend final : public AudioBackend {
 public:
  static constexpr size_t MAX_EVENTS = 20000;
  std::string name() const override { return "silent"; }
  VoiceId PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) override;
  void StopEffect(VoiceId voice) override;
  void SetEffectPaused(VoiceId voice, bool paused) override;
  void SetEffectVolume(VoiceId voice, float volume) override;
  bool IsEffectPlaying(VoiceId voice) override;
  bool PlayMusic(const AudioClip& clip, float volume) override;
  void StopMusic() override;
  void SetMusicPaused(bool paused) override;
  void SetMusicVolume(float volume) override;
  void Update(double realTime) override;

  const std::vector<AudioEvent>& events() const { return _events; }
  // Effect starts of a clip (resource path) so far.
  int PlayCount(const std::string& clip) const;
  // The clip the music stream holds ("" for none) and whether it is paused.
  const std::string& music() const { return _music; }
  bool musicPaused() const { return _musicPaused; }
  float musicVolume() const { return _musicVolume; }
  // Effects that are playing now (paused ones count).
  int playingEffects() const { return int(_voices.size()); }
  void Clear() { _events.clear(); }

 private:
  struct Voice {
    std::string clip;
    double remaining;  // seconds of play left (unused for a loop)
    bool loop = false;
    bool paused = false;
  };
  void Record(AudioEvent::Kind kind, const std::string& clip, float volume, VoiceId voice, float pan = 0.0f, bool loop = false);

  std::vector<AudioEvent> _events;
  std::map<VoiceId, Voice> _voices;
  VoiceId _next = 1;
  double _now = 0.0;
  std::string _music;
  bool _musicPaused = false;
  float _musicVolume = 0.0f;
};

}  // namespace audio
