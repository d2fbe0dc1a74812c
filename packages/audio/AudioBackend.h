#pragma once
#include <cstdint>
#include <string>

namespace audio {

class AudioClip;

// Handle of one playing effect; 0 is "nothing plays". A handle stays unique for the run, so a stale one
// (its sound ended and its channel went to another) never touches the newer sound.
using VoiceId = uint64_t;

// Where sound goes: a device (SDL's audio) or the silent recorder of headless runs. Volumes are final
// (bus volume and mute already applied by AudioSystem), 0..1; pan runs from -1 (left) to 1 (right).
// There are any number of effect voices and one music stream, which always loops. Calls on a handle that
// has ended do nothing. All calls come from the engine's main thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;

  // Starts an effect; 0 when it cannot play (no free channel, undecodable file).
  virtual VoiceId PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) = 0;
  virtual void StopEffect(VoiceId voice) = 0;
  virtual void SetEffectPaused(VoiceId voice, bool paused) = 0;
  virtual void SetEffectVolume(VoiceId voice, float volume) = 0;
  virtual bool IsEffectPlaying(VoiceId voice) = 0;

  // Replaces the music stream with a loop of the clip; false when it cannot play.
  virtual bool PlayMusic(const AudioClip& clip, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicPaused(bool paused) = 0;
  virtual void SetMusicVolume(float volume) = 0;

  // Once a frame, with the engine's real time in seconds (the recorder ends voices by it).
  virtual void Update(double realTime) {}
};

}  // namespace audio
