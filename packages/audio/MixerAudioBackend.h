#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "packages/audio/AudioBackend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace audio {

// Sound through SDL2's mixer on whatever device SDL opens (SDL_AUDIODRIVER picks the driver: "disk"
// writes the mix to SDL_DISKAUDIOFILE, "dummy" discards it). Effects play on mixer channels, the music on
// the mixer's one music stream. Decoded files are kept by file name for the run.
class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the device; null with the reason in `error` when there is none.
  static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
  ~MixerAudioBackend() override;

  std::string name() const override { return _name; }
  VoiceId PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) override;
  void StopEffect(VoiceId voice) override;
  void SetEffectPaused(VoiceId voice, bool paused) override;
  void SetEffectVolume(VoiceId voice, float volume) override;
  bool IsEffectPlaying(VoiceId voice) override;
  bool PlayMusic(const AudioClip& clip, float volume) override;
  void StopMusic() override;
  void SetMusicPaused(bool paused) override;
  void SetMusicVolume(float volume) override;

 private:
  MixerAudioBackend() = default;
  // The channel that still plays `voice`, or -1.
  int ChannelOf(VoiceId voice) const;
  Mix_Chunk* Chunk(const AudioClip& clip);

  std::string _name;
  std::map<std::string, Mix_Chunk*> _chunks;
  std::vector<VoiceId> _channelVoice;  // which voice each channel was last given
  VoiceId _next = 1;
  _Mix_Music* _music = nullptr;
};

}  // namespace audio
