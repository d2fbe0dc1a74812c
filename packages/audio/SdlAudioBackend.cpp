#include "packages/audio/SdlAudioBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "packages/audio/AudioClip.h"

namespace audio {

namespace {
constexpr int RATE = 44100;
constexpr int BUFFER_FRAMES = 1024;
constexpr size_t SLICE_FRAMES = 32768;  // of the file's frames, per pass through the converter
constexpr size_t MARGIN_FRAMES = 512;  // on either side of a slice: more than the converter's filter reaches
}  // namespace

SdlAudioBackend::Lock::Lock(uint32_t device) : _device(device) { SDL_LockAudioDevice(_device); }
SdlAudioBackend::Lock::~Lock() { SDL_UnlockAudioDevice(_device); }

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
  SDL_AudioSpec want{};
  want.freq = RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = BUFFER_FRAMES;
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = backend.get();
  // Any rate, buffer size and either of the two sample formats the mixer writes; SDL converts the rest.
  SDL_AudioSpec have{};
  int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
  if (device != 0 && have.format != AUDIO_F32SYS && have.format != AUDIO_S16SYS) {
    SDL_CloseAudioDevice(device);
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed & ~SDL_AUDIO_ALLOW_FORMAT_CHANGE);
  }
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  backend->_device = device;
  backend->_rate = have.freq;
  backend->_float = have.format == AUDIO_F32SYS;
  backend->_scratch.resize(2 * size_t(std::max<int>(have.samples, BUFFER_FRAMES)));
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->_name = std::string("SDL audio (") + (driver ? driver : "?") + ", " + std::to_string(have.freq) + " Hz)";
  SDL_PauseAudioDevice(device, 0);
  return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
  SDL_CloseAudioDevice(_device);  // waits for the callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudioBackend*>(self)->Fill(stream, size_t(std::max(bytes, 0)));
}

void SdlAudioBackend::Fill(uint8_t* stream, size_t bytes) {
  const size_t frameBytes = 2 * (_float ? sizeof(float) : sizeof(int16_t));
  size_t frames = bytes / frameBytes;
  const size_t chunk = _scratch.size() / 2;
  for (size_t done = 0; done < frames;) {
    size_t run = std::min(chunk, frames - done);
    _mixer.Mix(_scratch.data(), run);
    uint8_t* to = stream + done * frameBytes;
    if (_float) {
      std::memcpy(to, _scratch.data(), run * frameBytes);
    } else {
      int16_t* out = reinterpret_cast<int16_t*>(to);
      for (size_t i = 0; i < 2 * run; ++i) out[i] = int16_t(std::lround(_scratch[i] * 32767.0f));
    }
    done += run;
  }
  std::memset(stream + frames * frameBytes, 0, bytes - frames * frameBytes);
}

std::shared_ptr<const Sound> SdlAudioBackend::Samples(const std::string& file) {
  auto it = _decoded.find(file);
  if (it != _decoded.end()) return it->second;
  std::shared_ptr<const Sound>& slot = _decoded[file];  // stays null when it does not decode

  SDL_AudioSpec fileFormat{};
  Uint8* wav = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &fileFormat, &wav, &length)) {
    engine::Log::Warning("Audio: cannot decode " + file + ": " + SDL_GetError());
    return nullptr;
  }
  auto sound = std::make_shared<Sound>();
  sound->channels = fileFormat.channels == 1 ? 1 : 2;
  bool ok = true;
  if (fileFormat.format == AUDIO_S16SYS && fileFormat.channels >= 1 && fileFormat.channels <= 2 && 2 * fileFormat.freq == _rate)
    sound->halfRate = HalfRateResponse(fileFormat.freq);
  if (sound->halfRate) {
    const auto* samples = reinterpret_cast<const int16_t*>(wav);
    sound->samples.assign(samples, samples + length / sizeof(int16_t) / size_t(sound->channels) * size_t(sound->channels));
  } else {
    ok = Convert(fileFormat, wav, length, *sound);
  }
  SDL_FreeWAV(wav);
  if (!ok) {
    engine::Log::Warning("Audio: cannot convert " + file + ": " + SDL_GetError());
    return nullptr;
  }
  if (sound->samples.capacity() - sound->samples.size() > 4096) sound->samples.shrink_to_fit();
  slot = std::move(sound);
  return slot;
}

// The converter, given a whole file, holds all of it as floats at the device's rate, several times the
// size of the result, while the first scene loads. It goes through in slices instead, each with a margin
// of the file on either side whose output is dropped: the converter pads every pass it is given with
// silence, and drops the fraction of a frame a pass ends on, so plain slices would click at the seams.
// Slices and margins are whole periods of the rate ratio (160 frames for 48000 to 44100 Hz), which keeps
// each slice's output frames where one pass over the whole file puts them.
bool SdlAudioBackend::Convert(const SDL_AudioSpec& fileFormat, const uint8_t* data, size_t length, Sound& sound) const {
  const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(fileFormat.format) / 8) * size_t(std::max<int>(fileFormat.channels, 1));
  const size_t frames = length / frameBytes;
  const size_t in = size_t(std::max(fileFormat.freq, 1)), out = size_t(_rate);
  const size_t g = std::gcd(in, out);
  const size_t period = in / g, periodOut = out / g;
  const size_t margin = period * ((MARGIN_FRAMES + period - 1) / period);
  const size_t slice = period * std::max<size_t>(1, SLICE_FRAMES / period);
  const size_t channels = size_t(sound.channels);
  sound.samples.clear();
  sound.samples.reserve((frames / period + 2) * periodOut * channels);
  std::vector<int16_t> part;
  for (size_t a = 0; a < frames || (a == 0 && frames == 0); a += slice) {
    size_t b = std::min(frames, a + slice);
    bool last = b == frames;
    size_t from = a >= margin ? a - margin : 0;
    size_t to = last ? frames : std::min(frames, b + margin);
    SDL_AudioStream* stream = SDL_NewAudioStream(fileFormat.format, fileFormat.channels, fileFormat.freq, AUDIO_S16SYS,
                                                 Uint8(sound.channels), _rate);
    if (!stream) return false;
    bool ok = (to == from || SDL_AudioStreamPut(stream, data + from * frameBytes, int((to - from) * frameBytes)) == 0) &&
              SDL_AudioStreamFlush(stream) == 0;
    int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
    part.resize(size_t(std::max(available, 0)) / sizeof(int16_t));
    int got = ok && available > 0 ? SDL_AudioStreamGet(stream, part.data(), available) : 0;
    SDL_FreeAudioStream(stream);
    if (!ok || got < 0) return false;
    size_t have = size_t(got) / sizeof(int16_t) / channels;
    size_t skip = std::min(have, (a - from) / period * periodOut);
    size_t keep = last ? have - skip : std::min(have - skip, (b - a) / period * periodOut);
    sound.samples.insert(sound.samples.end(), part.begin() + long(skip * channels),
                         part.begin() + long((skip + keep) * channels));
    if (last) break;
  }
  return true;
}

// An impulse through the converter in floats (it converts 16-bit samples to floats first and rounds its
// floats to 16 bits last): the played frames around twice its place are its response.
std::shared_ptr<const std::vector<float>> SdlAudioBackend::HalfRateResponse(int rate) {
  auto it = _halfRate.find(rate);
  if (it != _halfRate.end()) return it->second;
  std::shared_ptr<const std::vector<float>>& slot = _halfRate[rate];
  constexpr int FRAMES = 128, AT = 64, REACH = 32;
  std::vector<float> impulse(FRAMES, 0.0f), out(2 * FRAMES + 64, 0.0f);
  impulse[AT] = 1.0f;
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, AUDIO_F32SYS, 1, _rate);
  if (!stream) return nullptr;
  int got = -1;
  if (SDL_AudioStreamPut(stream, impulse.data(), int(impulse.size() * sizeof(float))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0)
    got = SDL_AudioStreamGet(stream, out.data(), int(out.size() * sizeof(float)));
  SDL_FreeAudioStream(stream);
  if (got != int(2 * FRAMES * sizeof(float))) return nullptr;  // not two frames for each
  int reach = 0;
  for (int i = 0; i < 2 * FRAMES; ++i)
    if (out[size_t(i)] != 0.0f) reach = std::max(reach, std::abs(i - 2 * AT));
  if (reach > REACH) return nullptr;
  slot = std::make_shared<const std::vector<float>>(out.begin() + (2 * AT - reach), out.begin() + (2 * AT + reach + 1));
  return slot;
}

VoiceId SdlAudioBackend::PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) {
  auto samples = Samples(clip.file);
  if (!samples) return 0;
  Lock lock(_device);
  return _mixer.Play(std::move(samples), volume, pan, loop);
}

void SdlAudioBackend::StopEffect(VoiceId voice) {
  Lock lock(_device);
  _mixer.Stop(voice);
}

void SdlAudioBackend::SetEffectPaused(VoiceId voice, bool paused) {
  Lock lock(_device);
  _mixer.SetPaused(voice, paused);
}

void SdlAudioBackend::SetEffectVolume(VoiceId voice, float volume) {
  Lock lock(_device);
  _mixer.SetVolume(voice, volume);
}

bool SdlAudioBackend::IsEffectPlaying(VoiceId voice) {
  Lock lock(_device);
  return _mixer.IsPlaying(voice);
}

bool SdlAudioBackend::PlayMusic(const AudioClip& clip, float volume) {
  auto samples = Samples(clip.file);
  Lock lock(_device);
  if (!samples) {
    _mixer.StopMusic();
    return false;
  }
  return _mixer.PlayMusic(std::move(samples), volume);
}

void SdlAudioBackend::StopMusic() {
  Lock lock(_device);
  _mixer.StopMusic();
}

void SdlAudioBackend::SetMusicPaused(bool paused) {
  Lock lock(_device);
  _mixer.SetMusicPaused(paused);
}

void SdlAudioBackend::SetMusicVolume(float volume) {
  Lock lock(_device);
  _mixer.SetMusicVolume(volume);
}

}  // namespace audio
