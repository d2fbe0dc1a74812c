/*
 * Moves the player's volumes and mutes between the settings record and the audio system's two
 * buses.
 */
#include "packages/audio/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "packages/audio/AudioSystem.h"

namespace audio {

namespace {
// The finite test comes first because std::clamp would let not-a-number through; infinities become
// full volume too.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void AudioSettings::Clamp() {
  soundVolume = Unit(soundVolume);
  musicVolume = Unit(musicVolume);
}

void AudioSettings::ApplyTo(AudioSystem& audio) const {
  audio.SetVolume(AudioBus::Effects, soundVolume);
  audio.SetVolume(AudioBus::Music, musicVolume);
  audio.SetMuted(AudioBus::Effects, soundMuted);
  audio.SetMuted(AudioBus::Music, musicMuted);
}

AudioSettings AudioSettings::From(const AudioSystem& audio) {
  AudioSettings s;
  s.soundVolume = audio.volume(AudioBus::Effects);
  s.musicVolume = audio.volume(AudioBus::Music);
  s.soundMuted = audio.muted(AudioBus::Effects);
  s.musicMuted = audio.muted(AudioBus::Music);
  return s;
}

bool AudioSettings::ToggleMute(AudioSystem& audio) {
  // Looks at mutes only, so a bus at volume 0 counts as audible. With just the music muted, the
  // first call mutes both and the next turns both on.
  bool audible = !audio.muted(AudioBus::Effects) || !audio.muted(AudioBus::Music);
  audio.SetMuted(AudioBus::Effects, audible);
  audio.SetMuted(AudioBus::Music, audible);
  return !audible;
}

}  // namespace audio
