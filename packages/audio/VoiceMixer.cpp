/*
 * Mixes effect voices and one music stream into a single stereo float buffer. A voice is in use
 * while its id is not 0: Play fills a free slot and precomputes its side gains, and Mix then
 * advances each unpaused voice by the requested frames and resets a one-shot that has ended. The
 * setters change the same slots Mix reads, so both must run under the owner's lock. Sounds stored
 * at half the device's rate take a separate path that computes each played frame from its stored
 * neighbours.
 */
#include "packages/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// NaN and both infinities give `fallback` instead of being clamped, so a bad volume plays at full
// level and a bad pan in the centre.
float Unit(float value, float low, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, 1.0f) : fallback;
}
}  // namespace

void VoiceMixer::SetGains(Voice& voice) {
  // With volume 0.8 and pan 0.5 the left gain is 0.8 * 0.5 = 0.4, and the right stays at 0.8
  // because 1.5 is capped at 1.
  voice.left = voice.volume * std::min(1.0f, 1.0f - voice.pan);
  voice.right = voice.volume * std::min(1.0f, 1.0f + voice.pan);
}

VoiceMixer::Voice* VoiceMixer::Find(VoiceId voice) {
  // Free slots have id 0, so without this test handle 0 would match one of them.
  if (voice == 0) return nullptr;
  for (Voice& v : _voices)
    if (v.id == voice) return &v;
  return nullptr;
}

const VoiceMixer::Voice* VoiceMixer::Find(VoiceId voice) const { return const_cast<VoiceMixer*>(this)->Find(voice); }

VoiceId VoiceMixer::Play(std::shared_ptr<const Sound> samples, float volume, float pan, bool loop) {
  if (!samples || samples->frames() == 0) return 0;  // an empty loop would never advance
  auto free = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.id == 0; });
  // A full mixer refuses the new sound; no running voice is cut off for it.
  if (free == _voices.end()) return 0;
  *free = Voice{};
  free->id = _next++;
  free->samples = std::move(samples);
  free->volume = Unit(volume, 0.0f, 1.0f);
  free->pan = Unit(pan, -1.0f, 0.0f);
  free->loop = loop;
  SetGains(*free);
  return free->id;
}

void VoiceMixer::Stop(VoiceId voice) {
  if (Voice* v = Find(voice)) *v = Voice{};
}

void VoiceMixer::SetPaused(VoiceId voice, bool paused) {
  if (Voice* v = Find(voice)) v->paused = paused;
}

void VoiceMixer::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) {
    v->volume = Unit(volume, 0.0f, 1.0f);
    SetGains(*v);
  }
}

bool VoiceMixer::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

size_t VoiceMixer::playing() const {
  return size_t(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.id != 0; }));
}

bool VoiceMixer::PlayMusic(std::shared_ptr<const Sound> samples, float volume) {
  // Stopping first resets position and pause, and leaves silence when the new sound is refused
  // below.
  StopMusic();
  if (!samples || samples->frames() == 0) return false;
  // Only marks the stream as in use. Find does not search _music, so this cannot be mistaken for
  // effect handle 1.
  _music.id = 1;
  _music.samples = std::move(samples);
  _music.volume = Unit(volume, 0.0f, 1.0f);
  _music.loop = true;
  SetGains(_music);
  return true;
}

void VoiceMixer::StopMusic() { _music = Voice{}; }

void VoiceMixer::SetMusicVolume(float volume) {
  _music.volume = Unit(volume, 0.0f, 1.0f);
  SetGains(_music);
}

bool VoiceMixer::Add(Voice& voice, float* out, size_t frames) {
  constexpr float SCALE = 1.0f / 32768.0f;
  const Sound& sound = *voice.samples;
  const size_t length = sound.frames();
  const float left = voice.left * SCALE, right = voice.right * SCALE;
  for (size_t done = 0; done < frames;) {
    // Wrapping waits until more frames are wanted. A 100-frame loop at frame 90 fills a 256-frame
    // buffer in runs of 10, 100, 100 and 46.
    if (voice.frame >= length) {
      if (!voice.loop) return false;
      voice.frame = 0;
    }
    size_t run = std::min(frames - done, length - voice.frame);
    float* to = out + 2 * done;
    if (sound.halfRate) {
      AddHalfRate(sound, voice.frame, run, left, right, to);
    } else if (sound.channels == 2) {
      const int16_t* in = sound.samples.data() + 2 * voice.frame;
      for (size_t i = 0; i < run; ++i) {
        to[2 * i] += float(in[2 * i]) * left;
        to[2 * i + 1] += float(in[2 * i + 1]) * right;
      }
    } else {
      const int16_t* in = sound.samples.data() + voice.frame;
      for (size_t i = 0; i < run; ++i) {
        to[2 * i] += float(in[i]) * left;
        to[2 * i + 1] += float(in[i]) * right;
      }
    }
    voice.frame += run;
    done += run;
  }
  // A one-shot that ended exactly at the buffer's end is over too.
  return voice.loop || voice.frame < length;
}

void VoiceMixer::AddHalfRate(const Sound& sound, size_t from, size_t run, float left, float right, float* to) {
  const std::vector<float>& response = *sound.halfRate;
  const long reach = long(response.size() / 2), stored = long(sound.storedFrames());
  const int channels = sound.channels;
  const int16_t* in = sound.samples.data();
  for (size_t k = 0; k < run; ++k) {
    const long i = long(from + k);
    // Keeps the index into `response` within 0..2 * reach and j within the stored frames. For i =
    // 10 and reach = 4, j runs from 3 (index 8) to 7 (index 0).
    const long first = std::max(0L, (i - reach + 1) / 2), last = std::min(stored - 1, (i + reach) / 2);
    float sum[2] = {0.0f, 0.0f};
    for (long j = first; j <= last; ++j) {
      const float weight = response[size_t(i - 2 * j + reach)] * (1.0f / 32768.0f);
      for (int c = 0; c < channels; ++c) sum[c] += float(in[j * channels + c]) * weight;
    }
    float played[2];
    for (int c = 0; c < channels; ++c)
      played[c] = float(std::lround(std::clamp(sum[c], -1.0f, 1.0f) * 32767.0f));
    // Mono has only played[0], which channels - 1 also picks for the right side.
    to[2 * k] += played[0] * left;
    to[2 * k + 1] += played[channels - 1] * right;
  }
}

void VoiceMixer::Mix(float* out, size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (Voice& voice : _voices) {
    if (voice.id == 0 || voice.paused) continue;
    // The reset frees the slot and drops its reference to the samples. Paused voices are skipped
    // above and keep both slot and position.
    if (!Add(voice, out, frames)) voice = Voice{};
  }
  if (_music.id != 0 && !_music.paused) Add(_music, out, frames);
  // Clipping comes after the whole sum, so loud voices can still cancel each other out.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace audio
