/*
 * Plays sound by calling SDL_mixer through function pointers that are bound at run time. Open
 * binds the library, opens the device and sizes the channel table; the other calls rely on that
 * having succeeded. Effects are addressed by voice ids: PlayEffect stores a fresh id for the
 * channel it got, and the later calls go through ChannelOf to turn the id back into a channel. The
 * destructor silences everything before it frees the decoded data and closes the device.
 */
#include "packages/audio/MixerAudioBackend.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"
#include "packages/audio/AudioClip.h"

namespace audio {

namespace {
constexpr int CHANNELS = 24;
int MixerVolume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// SDL's mixer and its decoders (a few dozen libraries) are opened with the first sound device: headless
// runs and tools never need them.
struct Mixer {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_SetPanning) SetPanning = nullptr;
  decltype(&Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&Mix_PauseMusic) PauseMusic = nullptr;
  decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
  decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
  std::string error;  // why it is not available; "" when it is
};

// Binds once, on the first call, and returns the same table afterwards. A failure is kept too, so
// later calls report the same error without trying again.
const Mixer& MixerLibrary() {
  static const Mixer mixer = [] {
    Mixer m;
    // Static so that the library outlives this lambda; the pointers in the table point into it.
    static engine::platform::SharedLibrary library("libSDL2_mixer-2.0.so.0");
    // A single & evaluates every Bind even after one has failed, where && would stop at the first.
    // One missing function is enough to make the whole library count as unavailable.
    bool ok = library.Bind(m.OpenAudio, "Mix_OpenAudio") & library.Bind(m.CloseAudio, "Mix_CloseAudio") &
              library.Bind(m.AllocateChannels, "Mix_AllocateChannels") & library.Bind(m.LoadWAV, "Mix_LoadWAV") &
              library.Bind(m.FreeChunk, "Mix_FreeChunk") & library.Bind(m.PlayChannel, "Mix_PlayChannel") &
              library.Bind(m.Playing, "Mix_Playing") & library.Bind(m.HaltChannel, "Mix_HaltChannel") &
              library.Bind(m.Pause, "Mix_Pause") & library.Bind(m.Resume, "Mix_Resume") &
              library.Bind(m.Volume, "Mix_Volume") & library.Bind(m.SetPanning, "Mix_SetPanning") &
              library.Bind(m.LoadMUS, "Mix_LoadMUS") & library.Bind(m.FreeMusic, "Mix_FreeMusic") &
              library.Bind(m.PlayMusic, "Mix_PlayMusic") & library.Bind(m.HaltMusic, "Mix_HaltMusic") &
              library.Bind(m.PauseMusic, "Mix_PauseMusic") & library.Bind(m.ResumeMusic, "Mix_ResumeMusic") &
              library.Bind(m.VolumeMusic, "Mix_VolumeMusic");
    if (!ok) m.error = "no SDL mixer library (" + library.error() + ")";
    return m;
  }();
  return mixer;
}
}  // namespace

// Must succeed before a back-end exists, since the constructor is private. Each failure hands back
// its reason and leaves the audio subsystem as it was found.
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  const Mixer& mix = MixerLibrary();
  if (!mix.error.empty()) {
    error = mix.error;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = SDL_GetError();
    // Balances the SDL_InitSubSystem above, because no back-end exists yet whose destructor would
    // do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->_name = std::string("SDL mixer (") + (driver ? driver : "?") + ")";
  // Sized by what the mixer really allocated, so that every channel has an entry. 0 means no voice
  // was given to it yet.
  backend->_channelVoice.assign(size_t(mix.AllocateChannels(CHANNELS)), 0);
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  // -1 halts all channels. This and the music halt come first, so that nothing still plays from
  // the memory freed below.
  MixerLibrary().HaltChannel(-1);
  MixerLibrary().HaltMusic();
  if (_music) MixerLibrary().FreeMusic(_music);
  for (auto& [file, chunk] : _chunks)
    if (chunk) MixerLibrary().FreeChunk(chunk);
  MixerLibrary().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failed load is stored as null as well, so the file is neither read nor reported again.
Mix_Chunk* MixerAudioBackend::Chunk(const AudioClip& clip) {
  auto it = _chunks.find(clip.file);
  if (it != _chunks.end()) return it->second;
  Mix_Chunk* chunk = MixerLibrary().LoadWAV(clip.file.c_str());
  // A file that does not decode is reported once and stays silent.
  if (!chunk) engine::Log::Warning("Audio: cannot decode " + clip.file + ": " + SDL_GetError());
  _chunks[clip.file] = chunk;
  return chunk;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  // Without this, 0 would match the entry of a channel that was never used.
  if (voice == 0) return -1;
  for (size_t channel = 0; channel < _channelVoice.size(); ++channel)
    if (_channelVoice[channel] == voice) return MixerLibrary().Playing(int(channel)) ? int(channel) : -1;
  return -1;
}

VoiceId MixerAudioBackend::PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return 0;
  // The first -1 picks a free channel, the second loops without end; 0 plays the clip once.
  int channel = MixerLibrary().PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= int(_channelVoice.size())) return 0;  // every channel is busy
  MixerLibrary().Volume(channel, MixerVolume(volume));
  float p = std::clamp(pan, -1.0f, 1.0f);
  // Panning only lowers the far side: pan 0 gives 255 and 255, pan 0.5 gives 128 left and 255
  // right, pan -1 gives 255 and 0.
  MixerLibrary().SetPanning(channel, Uint8(std::lround(255 * std::min(1.0f, 1.0f - p))), Uint8(std::lround(255 * std::min(1.0f, 1.0f + p))));
  VoiceId id = _next++;
  _channelVoice[size_t(channel)] = id;
  return id;
}

void MixerAudioBackend::StopEffect(VoiceId voice) {
  if (int channel = ChannelOf(voice); channel >= 0) MixerLibrary().HaltChannel(channel);
}

// The channel keeps its voice while paused, so the same id resumes it.
void MixerAudioBackend::SetEffectPaused(VoiceId voice, bool paused) {
  int channel = ChannelOf(voice);
  if (channel < 0) return;
  if (paused) MixerLibrary().Pause(channel);
  else MixerLibrary().Resume(channel);
}

void MixerAudioBackend::SetEffectVolume(VoiceId voice, float volume) {
  if (int channel = ChannelOf(voice); channel >= 0) MixerLibrary().Volume(channel, MixerVolume(volume));
}

bool MixerAudioBackend::IsEffectPlaying(VoiceId voice) { return ChannelOf(voice) >= 0; }

// The old stream is stopped and freed before the new file loads, so a file that does not decode
// leaves silence, not the previous music.
bool MixerAudioBackend::PlayMusic(const AudioClip& clip, float volume) {
  StopMusic();
  _music = MixerLibrary().LoadMUS(clip.file.c_str());
  if (!_music) {
    engine::Log::Warning("Audio: cannot decode the music " + clip.file + ": " + SDL_GetError());
    return false;
  }
  MixerLibrary().VolumeMusic(MixerVolume(volume));
  // -1 repeats the music until it is halted.
  if (MixerLibrary().PlayMusic(_music, -1) != 0) {
    engine::Log::Warning(std::string("Audio: cannot play the music: ") + SDL_GetError());
    return false;
  }
  return true;
}

// Halts before freeing, and clears the pointer so that a second call does nothing.
void MixerAudioBackend::StopMusic() {
  if (!_music) return;
  MixerLibrary().HaltMusic();
  MixerLibrary().FreeMusic(_music);
  _music = nullptr;
}

void MixerAudioBackend::SetMusicPaused(bool paused) {
  if (!_music) return;
  if (paused) MixerLibrary().PauseMusic();
  else MixerLibrary().ResumeMusic();
}

// The volume belongs to the mixer's music stream, not to a file, so no loaded music is needed;
// PlayMusic sets it anew.
void MixerAudioBackend::SetMusicVolume(float volume) { MixerLibrary().VolumeMusic(MixerVolume(volume)); }

}  // namespace audio
