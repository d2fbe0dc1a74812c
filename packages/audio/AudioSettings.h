#pragma once

namespace audio {

class AudioSystem;

// The player's sound settings as a record (kept by the desktop in its settings file): volumes 0..1 and
// mutes of the effects and the music.
struct AudioSettings {
  float soundVolume = 1.0f;
  float musicVolume = 1.0f;
  bool soundMuted = false;
  bool musicMuted = false;

  template <class V>
  void Visit(V& v) {
    v("soundVolume", soundVolume);
    v("musicVolume", musicVolume);
    v("soundMuted", soundMuted);
    v("musicMuted", musicMuted);
  }

  // Volumes into 0..1 (a damaged file may hold anything; not-a-number reads as full volume).
  void Clamp();
  // Sets the audio system's mixes to these settings.
  void ApplyTo(AudioSystem& audio) const;
  // The settings the audio system has now.
  static AudioSettings From(const AudioSystem& audio);
  // The M key: everything muted when anything is audible, else everything back on. Returns whether sound
  // is now on.
  static bool ToggleMute(AudioSystem& audio);
};

}  // namespace audio
