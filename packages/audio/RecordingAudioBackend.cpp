/*
 * Stands in for a sound device by keeping a table of live voices, the state of one music stream
 * and a log of events. The calls change that state and log through Record, while Update moves the
 * clock that stamps events and ends voices. Time passes only through Update, so a one-shot counts
 * as playing until an Update has used up its length.
 */
#include "packages/audio/RecordingAudioBackend.h"

#include <algorithm>

#include "packages/audio/AudioClip.h"

namespace audio {

void RecordingAudioBackend::Record(AudioEvent::Kind kind, const std::string& clip, float volume, VoiceId voice, float pan,
                                   bool loop) {
  // Drops the oldest half at once, so the costly shift happens rarely: at 20000 events 10000 go,
  // and the new one makes 10001.
  if (_events.size() >= MAX_EVENTS) _events.erase(_events.begin(), _events.begin() + MAX_EVENTS / 2);
  _events.push_back({kind, clip, _now, volume, pan, loop, voice});
}

VoiceId RecordingAudioBackend::PlayEffect(const AudioClip& clip, float volume, float pan, bool loop) {
  VoiceId id = _next++;
  _voices[id] = {clip.path, clip.length, loop};
  Record(AudioEvent::Kind::Play, clip.path, volume, id, pan, loop);
  return id;
}

void RecordingAudioBackend::StopEffect(VoiceId voice) {
  auto it = _voices.find(voice);
  // A voice that has already ended is gone from the table, so stopping it late logs nothing.
  if (it == _voices.end()) return;
  Record(AudioEvent::Kind::Stop, it->second.clip, 0.0f, voice);
  _voices.erase(it);
}

void RecordingAudioBackend::SetEffectPaused(VoiceId voice, bool paused) {
  auto it = _voices.find(voice);
  // Only a real change is logged; pausing twice gives one event.
  if (it == _voices.end() || it->second.paused == paused) return;
  it->second.paused = paused;
  Record(paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume, it->second.clip, 0.0f, voice);
}

void RecordingAudioBackend::SetEffectVolume(VoiceId voice, float volume) {
  auto it = _voices.find(voice);
  if (it != _voices.end()) Record(AudioEvent::Kind::Volume, it->second.clip, volume, voice);
}

bool RecordingAudioBackend::IsEffectPlaying(VoiceId voice) { return _voices.count(voice) > 0; }

// Replaces the current music without logging a MusicStop, and starts unpaused even if the old
// music was held.
bool RecordingAudioBackend::PlayMusic(const AudioClip& clip, float volume) {
  _music = clip.path;
  _musicPaused = false;
  _musicVolume = volume;
  Record(AudioEvent::Kind::MusicPlay, clip.path, volume, 0, 0.0f, true);
  return true;
}

void RecordingAudioBackend::StopMusic() {
  if (_music.empty()) return;
  Record(AudioEvent::Kind::MusicStop, _music, 0.0f, 0);
  _music.clear();
  _musicPaused = false;
}

void RecordingAudioBackend::SetMusicPaused(bool paused) {
  if (_music.empty() || _musicPaused == paused) return;
  _musicPaused = paused;
  Record(paused ? AudioEvent::Kind::MusicPause : AudioEvent::Kind::MusicResume, _music, _musicVolume, 0);
}

// The volume is kept even with no music, but logged only while there is some.
void RecordingAudioBackend::SetMusicVolume(float volume) {
  _musicVolume = volume;
  if (!_music.empty()) Record(AudioEvent::Kind::MusicVolume, _music, volume, 0);
}

void RecordingAudioBackend::Update(double realTime) {
  // A clock that steps back counts as no time passed, so remaining never grows.
  double elapsed = std::max(0.0, realTime - _now);
  _now = realTime;
  for (auto it = _voices.begin(); it != _voices.end();) {
    Voice& voice = it->second;
    // With 1.5 seconds left, an Update 1.0 later leaves 0.5 and another 0.5 later ends the voice;
    // paused time is not counted.
    if (!voice.paused && !voice.loop) voice.remaining -= elapsed;
    // erase returns the following entry, which keeps the loop valid while removing. A voice that
    // runs out this way logs no Stop.
    it = !voice.loop && voice.remaining <= 0.0 ? _voices.erase(it) : std::next(it);
  }
}

// Counts in the kept log, so starts dropped by Record or removed by Clear are not included.
int RecordingAudioBackend::PlayCount(const std::string& clip) const {
  return int(std::count_if(_events.begin(), _events.end(),
                           [&](const AudioEvent& e) { return e.kind == AudioEvent::Kind::Play && e.clip == clip; }));
}

}  // namespace audio
