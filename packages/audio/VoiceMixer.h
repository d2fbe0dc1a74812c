#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "packages/audio/AudioBackend.h"

namespace audio {

// A decoded sound as signed 16-bit samples: mono, or interleaved stereo frames (left, right). Mono stays
// mono in memory (half the size of stereo) and is spread to both sides when mixed. The samples are at the
// device's rate, or at half of it (the files' 22050 Hz on a 44100 Hz device, half the memory) when
// `halfRate` is set: it is the device's converter's response to one stored frame, 2 * reach + 1 played
// frames centred on it, and played frame i is the sum over the stored frames j of stored[j] times
// halfRate[i - 2 j + reach], rounded to 16 bits as the converter rounds its own output.
struct Sound {
  std::vector<int16_t> samples;
  int channels = 1;  // 1 or 2
  std::shared_ptr<const std::vector<float>> halfRate;
  size_t storedFrames() const { return samples.size() / size_t(channels); }
  // Frames played at the device's rate.
  size_t frames() const { return storedFrames() * (halfRate ? 2 : 1); }
};

// Adds up the playing sounds into stereo frames, with no device of its own: up to MAX_VOICES effects and
// one music stream that always loops. Volumes run 0..1; pan -1 (left) .. 1 (right) keeps the near side at
// full level and scales the far side by 1-|pan|. A one-shot frees its voice the moment it ends, so its
// handle stops playing; handles are never reused. Not thread-safe: the owner serialises calls with Mix.
class VoiceMixer {
 public:
  static constexpr size_t MAX_VOICES = 24;

  // 0 when every voice is busy or there is nothing to play.
  VoiceId Play(std::shared_ptr<const Sound> samples, float volume, float pan, bool loop);
  void Stop(VoiceId voice);
  void SetPaused(VoiceId voice, bool paused);
  void SetVolume(VoiceId voice, float volume);
  bool IsPlaying(VoiceId voice) const;
  size_t playing() const;

  // Replaces the music; false (and no music) when there is nothing to play.
  bool PlayMusic(std::shared_ptr<const Sound> samples, float volume);
  void StopMusic();
  void SetMusicPaused(bool paused) { _music.paused = paused; }
  void SetMusicVolume(float volume);

  // Writes `frames` stereo frames into `out` (2 * frames floats), clipped to -1..1.
  void Mix(float* out, size_t frames);

 private:
  struct Voice {
    VoiceId id = 0;  // 0: free
    std::shared_ptr<const Sound> samples;
    size_t frame = 0;  // next frame to play
    float left = 0.0f, right = 0.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    bool paused = false;
  };
  static void SetGains(Voice& voice);
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  // Adds the voice into `out`; false once a one-shot has played its last frame.
  static bool Add(Voice& voice, float* out, size_t frames);
  // Adds played frames [from, from + run) of a half-rate sound.
  static void AddHalfRate(const Sound& sound, size_t from, size_t run, float left, float right, float* to);

  std::array<Voice, MAX_VOICES> _voices;
  Voice _music;
  VoiceId _next = 1;
};

}  // namespace audio
