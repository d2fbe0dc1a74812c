#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "packages/audio/AudioBackend.h"

namespace audio {

class AudioClip;

// Plays a clip from a scene object, on the effects mix. `clip` is a resource path ("Audio/Sounds/Fuse").
// With playOnAwake the source starts the first time it becomes enabled on an active object; disabling or
// destroying the source stops its sound, enabling it again does not restart it. A missing clip is logged
// once and stays silent. spatialBlend 0 plays flat; 1 pans by where the source is, seen from the listener,
// when the sound starts.
class AudioSource final : public engine::Behaviour {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  float spatialBlend = 0.0f;

  template <class V>
  void Visit(V& v) {
    v("clip", clip);
    v("volume", volume);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("spatialBlend", spatialBlend);
  }

  // Starts the clip from its beginning (a sound already playing from this source stops first).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays the clip once more, beside whatever this source plays; Stop does not end it.
  void PlayOneShot(float volumeScale = 1.0f);
  bool isPlaying() const;
  // The clip resolved from `clip`, or null.
  std::shared_ptr<AudioClip> sharedClip();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  VoiceId _voice = 0;
  bool _playedOnAwake = false;
  bool _paused = false;
  std::string _resolvedPath;
  std::shared_ptr<AudioClip> _resolved;
};

}  // namespace audio
