#include "packages/audio/MixerAudioBackend.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/core/Log.h"
#include "packages/audio/AudioClip.h"

namespace audio {

namespace {
constexpr int CHANNELS = 24;
int MixerVolume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->_name = std::string("SDL mixer (") + (driver ? driver : "?") + ")";
  backend->_channelVoice.assign(size_t(Mix_AllocateChannels(CHANNELS)), 0);
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (_music) Mix_FreeMusic(_music);
  for (auto& [file, chunk] : _chunks)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::Chunk(const AudioClip& clip) {
  auto it = _chunks.find(clip.file);
  if (it != _chunks.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
  // A file that does not decode is reported once and stays silent.
  if (!chunk) engine::Log::Warning("Audio: cannot decode " + clip.file + ": " + Mix_GetError());
  _chunks[clip.file] = chunk;
  return chunk;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (size_t channel = 0; channel < _channelVoice.size(); ++channel)
    if (_channelVoice[channel] == voice) return Mix_Playing(int(channel)) ? int(channel) : -1;
  return -1;
}

VoiceId MixerAudioBackend::PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= int(_channelVoice.size())) return 0;  // every channel is busy
  Mix_Volume(channel, MixerVolume(volume));
  float p = std::clamp(pan, -1.0f, 1.0f);
  Mix_SetPanning(channel, Uint8(std::lround(255 * std::min(1.0f, 1.0f - p))), Uint8(std::lround(255 * std::min(1.0f, 1.0f + p))));
  VoiceId id = _next++;
  _channelVoice[size_t(channel)] = id;
  return id;
}

void MixerAudioBackend::StopEffect(VoiceId voice) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudioBackend::SetEffectPaused(VoiceId voice, bool paused) {
  int channel = ChannelOf(voice);
  if (channel < 0) return;
  if (paused) Mix_Pause(channel);
  else Mix_Resume(channel);
}

void MixerAudioBackend::SetEffectVolume(VoiceId voice, float volume) {
  if (int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixerVolume(volume));
}

bool MixerAudioBackend::IsEffectPlaying(VoiceId voice) { return ChannelOf(voice) >= 0; }

bool MixerAudioBackend::PlayMusic(const AudioClip& clip, float volume) {
  StopMusic();
  _music = Mix_LoadMUS(clip.file.c_str());
  if (!_music) {
    engine::Log::Warning("Audio: cannot decode the music " + clip.file + ": " + Mix_GetError());
    return false;
  }
  Mix_VolumeMusic(MixerVolume(volume));
  if (Mix_PlayMusic(_music, -1) != 0) {
    engine::Log::Warning(std::string("Audio: cannot play the music: ") + Mix_GetError());
    return false;
  }
  return true;
}

void MixerAudioBackend::StopMusic() {
  if (!_music) return;
  Mix_HaltMusic();
  Mix_FreeMusic(_music);
  _music = nullptr;
}

void MixerAudioBackend::SetMusicPaused(bool paused) {
  if (!_music) return;
  if (paused) Mix_PauseMusic();
  else Mix_ResumeMusic();
}

void MixerAudioBackend::SetMusicVolume(float volume) { Mix_VolumeMusic(MixerVolume(volume)); }

}  // namespace audio
