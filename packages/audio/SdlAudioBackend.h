#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "packages/audio/AudioBackend.h"
#include "packages/audio/VoiceMixer.h"

struct SDL_AudioSpec;

namespace audio {

// Sound through SDL's own audio on whatever device SDL opens (SDL_AUDIODRIVER picks the driver: "disk"
// writes the mix to SDL_DISKAUDIOFILE, "dummy" discards it). Files are decoded as WAV once, converted to
// 16-bit samples at the device's rate (mono stays mono) and kept by file name for the run; a VoiceMixer
// adds them up in the device's callback. A 16-bit file at half the device's rate is kept as it is and
// doubled while it plays, through the converter's own response (measured once), which plays the same
// samples as converting it whole and takes half the memory.
// Calls from the main thread hold the device's lock only to change the mixer, never while decoding.
class SdlAudioBackend final : public AudioBackend {
 public:
  // Opens the default device; null with the reason in `error` when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
  ~SdlAudioBackend() override;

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

  int sampleRate() const { return _rate; }
  // The file's samples at the device's rate, decoded once; null (logged once) when it does not decode.
  std::shared_ptr<const Sound> Samples(const std::string& file);

 private:
  SdlAudioBackend() = default;
  static void Callback(void* self, uint8_t* stream, int bytes);
  // The file's samples (in the format `fileFormat` gives) into `sound` at the device's rate and its channels.
  bool Convert(const SDL_AudioSpec& fileFormat, const uint8_t* data, size_t length, Sound& sound) const;
  // The converter's response to one frame at `rate` (half the device's), as Sound::halfRate; null when it
  // does not double a frame into two in a few frames around it.
  std::shared_ptr<const std::vector<float>> HalfRateResponse(int rate);
  void Fill(uint8_t* stream, size_t bytes);

  // RAII for the device's lock.
  class Lock {
   public:
    explicit Lock(uint32_t device);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    uint32_t _device;
  };

  std::string _name;
  uint32_t _device = 0;
  int _rate = 0;
  bool _float = true;  // the device takes 32-bit floats, else signed 16-bit
  std::map<std::string, std::shared_ptr<const Sound>> _decoded;
  std::map<int, std::shared_ptr<const std::vector<float>>> _halfRate;  // by file rate
  VoiceMixer _mixer;            // under the device's lock
  std::vector<float> _scratch;  // the callback's mix before it is written in the device's format
};

}  // namespace audio
