// The engine's sound on the silent recording back-end: clips, mixes, holds, sources and settings.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/json/Json.h"
#include "packages/audio/AudioClip.h"
#include "packages/audio/AudioListener.h"
#include "packages/audio/AudioSettings.h"
#include "packages/audio/AudioSource.h"
#include "packages/audio/AudioSystem.h"
#include "packages/audio/RecordingAudioBackend.h"
#include "packages/audio/SdlAudioBackend.h"
#include "tests/support/TestSupport.h"

namespace {

using audio::AudioBus;
using audio::AudioClip;
using audio::AudioEvent;
using audio::PauseReason;

// These resource paths are also the clip names in recorded events, so tests compare the two
// directly.
const char* CLICK = "Audio/Sounds/ButtonClick";
const char* FUSE = "Audio/Sounds/BombFuse";
const char* MUSIC = "Audio/Music/Main";

// Sounds are judged by the events the recorder logs, so what would be heard can be checked without
// a sound card.
class AudioTest : public tests::EngineTest {
 protected:
  audio::AudioSystem& Audio() { return E().Service<audio::AudioSystem>(); }
  // Needs the engine to run on the recording back-end, because the pointer is dereferenced at
  // once.
  audio::RecordingAudioBackend& Recorder() { return *Audio().recorder(); }
  std::shared_ptr<AudioClip> Clip(const char* path) { return E().resources().Load<AudioClip>(path); }
  // The last recorded event of a kind.
  const AudioEvent* Last(AudioEvent::Kind kind) {
    // Searches from the newest event back and gives null if there is none of that kind. The
    // pointer leads into the recorder's own list, so read it before the next audio call adds to
    // that list.
    const auto& events = Recorder().events();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
};

TEST_F(AudioTest, ShippedClipsLoadAndMalformedFilesAreRefusedByName) {
  auto click = Clip(CLICK);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->sampleRate, 22050);
  EXPECT_EQ(click->channels, 1);
  EXPECT_GT(click->length, 0.01);
  EXPECT_LT(click->length, 0.2);

  auto dir = std::filesystem::path(E().dataDir());
  // WAVE files store numbers with the low byte first: 22050 is 0x5622 and becomes 22 56 00 00.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // Builds a 24-byte format chunk: an 8-byte header and 16 bytes of fields. Only the format tag
  // and sample width vary; the rest stays at mono, 22050 Hz and 2 bytes per frame, hence 44100
  // bytes per second.
  auto fmt = [&](uint16_t format, uint16_t bits) {
    std::string f = "fmt " + le32(16) + std::string{char(format), 0, 1, 0} + le32(22050) + le32(44100) +
                    std::string{2, 0, char(bits), 0};
    return f;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The number after RIFF counts the bytes that follow it: 28 is "WAVE" plus the 24-byte format
  // chunk, and 12 is "WAVE" plus an empty data chunk. The truncated case announces 16 bytes of
  // format but holds two, so it must count as having no format at all.
  const Case cases[] = {
      {"text", "hello, not a sound", "not a RIFF/WAVE"},
      {"empty", "", "not a RIFF/WAVE"},
      {"nodata", "RIFF" + le32(28) + "WAVE" + fmt(1, 16), "no data chunk"},
      {"noformat", "RIFF" + le32(12) + "WAVE" + "data" + le32(0), "no format chunk"},
      {"float", "RIFF" + le32(36) + "WAVE" + fmt(3, 32) + "data" + le32(0), "only 8- or 16-bit PCM"},
      {"truncatedfmt", "RIFF" + le32(20) + "WAVEfmt " + le32(16) + "ab", "no format chunk"},
  };
  // A file cut off inside its samples keeps what it has: 1000 frames of 16-bit mono at 22050 Hz.
  std::string cut = (dir / "cut.wav").string();
  // The header promises 441000 bytes, ten seconds of sound, but only 2000 follow, so the length
  // must come from what is there. The stream is a temporary, which closes the file before ReadInfo
  // opens it.
  std::ofstream(cut, std::ios::binary) << "RIFF" + le32(36 + 441000) + "WAVE" + fmt(1, 16) + "data" + le32(441000) +
                                             std::string(2000, '\0');
  AudioClip clip;
  std::string error;
  ASSERT_TRUE(AudioClip::ReadInfo(cut, clip, error)) << error;
  EXPECT_NEAR(clip.length, 1000.0 / 22050.0, 1e-6);

  for (const Case& c : cases) {
    std::string file = (dir / (std::string(c.name) + ".wav")).string();
    std::ofstream(file, std::ios::binary) << c.bytes;
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(AudioClip::ReadInfo(file, clip, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // With many clips loaded, the reason alone would not say which one to mend, so the path must
    // be in the message too.
    EXPECT_NE(error.find(file), std::string::npos) << c.name << ": the error names the file";
  }
}

TEST_F(AudioTest, MixVolumesAndMutesReachPlayingAndNewSounds) {
  auto fuse = Clip(FUSE);
  audio::VoiceId loop = Audio().Play(fuse, 0.5f, true);
  Audio().PlayMusic(Clip(MUSIC), 0.8f);
  ASSERT_NE(loop, 0u);
  // The loop was started first, so the first event is its start, still at the plain volume because
  // the effects mix has not been changed yet.
  EXPECT_FLOAT_EQ(Recorder().events().front().volume, 0.5f);

  Audio().SetVolume(AudioBus::Effects, 0.5f);
  // A sound's volume is its own times that of its mix: 0.5 * 0.5 = 0.25. The change is sent to the
  // voice that is already playing.
  EXPECT_FLOAT_EQ(Last(AudioEvent::Kind::Volume)->volume, 0.25f) << "the playing loop follows its mix";
  EXPECT_FLOAT_EQ(Recorder().musicVolume(), 0.8f) << "the music has its own mix";
  Audio().SetMuted(AudioBus::Music, true);
  EXPECT_FLOAT_EQ(Recorder().musicVolume(), 0.0f);
  Audio().Play(Clip(CLICK), 1.0f, false);
  EXPECT_FLOAT_EQ(Last(AudioEvent::Kind::Play)->volume, 0.5f) << "a new sound gets the effects mix";
  Audio().SetMuted(AudioBus::Effects, true);
  Audio().Play(Clip(CLICK), 1.0f, false);
  // Muting doesn't refuse the sound: it is still started, at volume 0.
  EXPECT_FLOAT_EQ(Last(AudioEvent::Kind::Play)->volume, 0.0f);
  Audio().SetVolume(AudioBus::Effects, 7.0f);
  EXPECT_FLOAT_EQ(Audio().volume(AudioBus::Effects), 1.0f) << "clamped";

  Audio().PlayMusic(Clip(MUSIC), 0.8f);
  // PlayCount covers effects only, so music starts are counted by hand below, where each matching
  // event adds 1.
  EXPECT_EQ(Recorder().PlayCount(MUSIC), 0);
  int musicStarts = 0;
  for (const auto& e : Recorder().events()) musicStarts += e.kind == AudioEvent::Kind::MusicPlay;
  // PlayMusic was called twice with the same clip, the second time while muted, and only the first
  // call may start it.
  EXPECT_EQ(musicStarts, 1) << "the music already playing goes on";
}

TEST_F(AudioTest, HoldsPauseTheRightSoundsAndResumeWhenTheLastReasonGoes) {
  audio::VoiceId loop = Audio().Play(Clip(FUSE), 1.0f, true);
  Audio().PlayMusic(Clip(MUSIC));

  // Pause reasons are held side by side. The application pause and the advertisement overlap here,
  // and dropping the first must not wake the sound while the second remains.
  E().SendApplicationPause(true);
  EXPECT_TRUE(Recorder().musicPaused());
  EXPECT_EQ(Last(AudioEvent::Kind::Pause)->voice, loop);
  // A voice id of 0 means nothing was started. The loop is treated differently: it is paused and
  // picks up again later.
  EXPECT_EQ(Audio().Play(Clip(CLICK), 1.0f, false), 0u) << "a one-shot while held would come late";
  Audio().SetPaused(PauseReason::Advertisement, true);
  E().SendApplicationPause(false);
  EXPECT_TRUE(Recorder().musicPaused()) << "the advertisement still covers the game";
  Audio().SetPaused(PauseReason::Advertisement, false);
  EXPECT_FALSE(Recorder().musicPaused());
  // The loop comes back under the same voice id, so a caller's handle stays good across a pause.
  EXPECT_EQ(Last(AudioEvent::Kind::Resume)->voice, loop);

  Audio().SetPaused(PauseReason::Video, true);
  EXPECT_TRUE(Recorder().musicPaused());
  // The video reason leaves effects alone, so this call gets a real voice although the music is
  // paused.
  EXPECT_NE(Audio().Play(Clip(CLICK), 1.0f, false), 0u) << "a video holds the music only";
  Audio().SetPaused(PauseReason::Video, false);
  EXPECT_FALSE(Recorder().musicPaused());
}

TEST_F(AudioTest, SourcePlaysOnAwakeOnceStopsWhenDisabledAndEndsWithItsClip) {
  engine::Node* node = engine::Node::Create("Speaker");
  auto* shot = node->AddComponent<audio::AudioSource>();
  shot->clip = CLICK;  // set after Awake/OnEnable: no play on awake for this one
  auto* fuse = engine::Node::Create("Fuse")->AddComponent<audio::AudioSource>();
  EXPECT_FALSE(fuse->isPlaying()) << "no clip: nothing plays, nothing breaks";

  auto* hiss = engine::Node::Create("Hiss");
  // The node is made inactive before the component is added, so clip and loop can be set before
  // the first enable, the moment at which play on awake looks at them.
  hiss->SetActive(false);
  auto* loop = hiss->AddComponent<audio::AudioSource>();
  loop->clip = FUSE;
  loop->loop = true;
  hiss->SetActive(true);
  EXPECT_TRUE(loop->isPlaying()) << "plays on its first enable";
  loop->SetEnabled(false);
  EXPECT_FALSE(loop->isPlaying());
  loop->SetEnabled(true);
  // Disabling stopped the loop and enabling again doesn't bring it back; only the explicit Play
  // below does.
  EXPECT_FALSE(loop->isPlaying()) << "play on awake happens once";
  loop->Play();
  Seconds(3.0);
  EXPECT_TRUE(loop->isPlaying()) << "a loop never ends";
  loop->Pause();
  EXPECT_EQ(Last(AudioEvent::Kind::Pause)->clip, FUSE);
  loop->UnPause();

  shot->Play();
  EXPECT_TRUE(shot->isPlaying());
  // The first test bounds the click's length below 0.2 seconds, so half a second is ample for it
  // to end.
  Seconds(0.5);
  EXPECT_FALSE(shot->isPlaying()) << "ended with its clip";
  // One start in all, the explicit one: enabling the source while it had no clip did not count as
  // playing it.
  EXPECT_EQ(Recorder().PlayCount(CLICK), 1);

  // Immediate destruction makes the stop event appear before the next line reads it.
  engine::DestroyImmediate(hiss);
  EXPECT_EQ(Last(AudioEvent::Kind::Stop)->clip, FUSE) << "destroying the object stops its sound";
  // The click ran out and the loop was stopped, so no voice may be left over.
  EXPECT_EQ(Recorder().playingEffects(), 0);
}

TEST_F(AudioTest, TheListenerPansAndFadesPlacedSounds) {
  engine::Node* ear = engine::Node::Create("Ear");
  ear->AddComponent<audio::AudioListener>();
  struct Case {
    const char* name;
    glm::vec3 at;
    float blend;
    float pan;
    float volume;
  };
  // Expected pan is x / 12 times the blend: -6 at full blend gives -0.5, and 12 at half blend
  // gives 0.5. Blend 0 ignores the place altogether. At 500 units straight ahead the pan stays 0
  // and distance takes the volume to 0.
  const Case cases[] = {
      {"right edge", {12, 0, 0}, 1.0f, 1.0f, 1.0f},
      {"half left", {-6, 0, 0}, 1.0f, -0.5f, 1.0f},
      {"flat", {12, 0, 0}, 0.0f, 0.0f, 1.0f},
      {"half blend", {12, 0, 0}, 0.5f, 0.5f, 1.0f},
      {"beyond hearing", {0, 0, 500}, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    audio::Placement placement;
    placement.position = c.at;
    placement.spatialBlend = c.blend;
    Audio().Play(Clip(CLICK), 1.0f, false, placement);
    // Even the sound that is out of hearing leaves a play event, so each case reads its own event
    // and not the one before.
    EXPECT_NEAR(Last(AudioEvent::Kind::Play)->pan, c.pan, 1e-4f) << c.name;
    EXPECT_NEAR(Last(AudioEvent::Kind::Play)->volume, c.volume, 1e-4f) << c.name;
  }
}

TEST_F(AudioTest, SettingsSurviveARestart) {
  // Outside the engine's data folder, which goes with the engine.
  std::string file = (std::filesystem::temp_directory_path() / ("tovrik-sound-" + std::to_string(getpid()) + ".json")).string();
  audio::AudioSettings settings;
  Audio().SetVolume(AudioBus::Effects, 0.3f);
  // ToggleMute returns whether sound is on afterwards: false here, true when it is called again
  // below.
  EXPECT_FALSE(audio::AudioSettings::ToggleMute(Audio())) << "M mutes everything";
  settings = audio::AudioSettings::From(Audio());
  std::ofstream(file) << engine::ToJson(settings);

  // The old engine is destroyed before the new one is built. Audio() looks the service up on each
  // call, so from here on it reaches the new engine, and the file is the only way the settings get
  // across.
  engine.reset();
  engine = std::make_unique<engine::Engine>();
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  audio::AudioSettings loaded;
  ASSERT_TRUE(engine::FromJsonOverwrite(text, loaded)) << text;
  // Clamp comes before ApplyTo, so values read from a file are brought into range before the mixes
  // see them.
  loaded.Clamp();
  loaded.ApplyTo(Audio());
  EXPECT_FLOAT_EQ(Audio().volume(AudioBus::Effects), 0.3f);
  EXPECT_TRUE(Audio().muted(AudioBus::Effects));
  EXPECT_TRUE(Audio().muted(AudioBus::Music));
  Audio().Play(Clip(CLICK), 1.0f, false);
  EXPECT_FLOAT_EQ(Last(AudioEvent::Kind::Play)->volume, 0.0f);
  EXPECT_TRUE(audio::AudioSettings::ToggleMute(Audio())) << "M again: sound back on";
  // Mute is kept apart from the volume, so 0.3 survives a save, a load and an unmute.
  EXPECT_FLOAT_EQ(audio::AudioSettings::From(Audio()).soundVolume, 0.3f) << "unmuting keeps the volume";

  audio::AudioSettings damaged;
  ASSERT_TRUE(engine::FromJsonOverwrite(R"({"soundVolume": -4, "musicVolume": 9})", damaged));
  // Parsing accepts out-of-range numbers as they are; Clamp then turns -4 into 0 and 9 into 1.
  damaged.Clamp();
  EXPECT_EQ(damaged.soundVolume, 0.0f);
  EXPECT_EQ(damaged.musicVolume, 1.0f);
}

// SDL's disk driver writes what a sound card would play to a file: a click lands in it as non-zero samples.
TEST_F(AudioTest, TheDevicePlaysThroughSdlsDiskDriver) {
  std::string raw = (std::filesystem::path(E().dataDir()) / "device.raw").string();
  const char* was = std::getenv("SDL_AUDIODRIVER");
  // Copied, because setenv may invalidate the pointer getenv returned.
  std::string previous = was ? was : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // no need to pace the file in real time
  std::string error;
  auto device = audio::SdlAudioBackend::Open(error);
  // Put back as soon as the device is open and before the skip below, so the driver choice doesn't
  // leak into later tests on either path.
  if (was) setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  if (!device) GTEST_SKIP() << "no SDL disk audio driver here: " << error;

  audio::VoiceId click = device->PlayEffect(*Clip(CLICK), 1.0f, 0.0f, false);
  // The fuse loops, so it can't end by itself and StopEffect must be what silences it.
  audio::VoiceId fuse = device->PlayEffect(*Clip(FUSE), 0.5f, -1.0f, true);
  EXPECT_NE(click, 0u);
  EXPECT_NE(fuse, 0u);
  EXPECT_NE(click, fuse);
  EXPECT_TRUE(device->IsEffectPlaying(fuse));
  device->StopEffect(fuse);
  EXPECT_FALSE(device->IsEffectPlaying(fuse));
  EXPECT_FALSE(device->IsEffectPlaying(fuse + 1)) << "an unknown handle plays nothing";
  EXPECT_TRUE(device->PlayMusic(*Clip(MUSIC), 0.5f));
  // Polls for at most 200 * 5 ms, one second, so a sound that never ends fails the check below
  // instead of hanging the test.
  for (int i = 0; i < 200 && device->IsEffectPlaying(click); ++i) usleep(5000);
  EXPECT_FALSE(device->IsEffectPlaying(click)) << "a one-shot ends by itself";

  AudioClip broken;
  broken.file = (std::filesystem::path(E().dataDir()) / "broken.wav").string();
  std::ofstream(broken.file, std::ios::binary) << "RIFF....WAVEnot really";
  EXPECT_EQ(device->PlayEffect(broken, 1.0f, 0.0f, false), 0u);
  // Asked twice because a failed load could be remembered: the second request must give 0 as well,
  // not a voice.
  EXPECT_EQ(device->PlayEffect(broken, 1.0f, 0.0f, false), 0u) << "still silent the second time";
  EXPECT_FALSE(device->PlayMusic(broken, 1.0f));
  // Closing the device first makes sure the file is complete before it is read.
  device.reset();

  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_NE(bytes.find_first_not_of('\0'), std::string::npos) << "the device wrote only silence";
}

// A long file is converted a slice at a time; the result must be what one pass over the whole file gives
// (to a unit of rounding), with no frame lost, doubled or clicking at the seams, at any pair of rates.
// What a file plays as, converted in slices or kept at half the device's rate and doubled while it plays,
// is what one pass of the converter over the whole file gives.
TEST_F(AudioTest, LongFilesPlayAsOnePassOfTheConverterGives) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  std::string previous = was ? was : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  // Only the decoded samples matter in this test, so the device's own output is thrown away.
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::string error;
  auto device = audio::SdlAudioBackend::Open(error);
  if (was) setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  if (!device) GTEST_SKIP() << "no SDL disk audio driver here: " << error;

  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  struct Case {
    int rate, channels, frames;
  };
  // The cases mix mono and stereo at several rates. Odd counts such as 120001 can't be split into
  // equal slices of an even size, and the last file has just five frames.
  for (Case c : {Case{22050, 1, 120001}, Case{22050, 2, 50001}, Case{48000, 2, 70003}, Case{11025, 1, 33000},
                 Case{44100, 1, 5}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz x" + std::to_string(c.channels));
    std::string pcm;
    for (int i = 0; i < c.frames * c.channels; ++i) {
      // A sine with a seven-step sawtooth on top, so a lost or doubled frame shows as a
      // difference. The peak stays within 12000 + 1800 = 13800, inside 16 bits. The counter runs
      // over samples, so left and right differ in stereo.
      auto v = int16_t(std::lround(12000.0 * std::sin(i * 0.0137) + (i % 7) * 300));
      pcm += char(v & 0xff);
      pcm += char((v >> 8) & 0xff);
    }
    // Bytes per frame: 2 for mono, 4 for stereo. At 22050 Hz in stereo the header's byte rate is
    // then 88200.
    auto align = uint16_t(2 * c.channels);
    std::string fmt = "fmt " + le32(16) + std::string{1, 0, char(c.channels), 0} + le32(uint32_t(c.rate)) +
                      le32(uint32_t(c.rate) * align) + std::string{char(align), 0, 16, 0};
    std::string file = (std::filesystem::path(E().dataDir()) / ("long" + std::to_string(c.rate) + "x" + std::to_string(c.channels) + ".wav")).string();
    std::ofstream(file, std::ios::binary) << "RIFF" + le32(uint32_t(4 + fmt.size() + 8 + pcm.size())) + "WAVE" +
                                                 fmt + "data" + le32(uint32_t(pcm.size())) + pcm;

    SDL_AudioStream* whole = SDL_NewAudioStream(AUDIO_S16LSB, Uint8(c.channels), c.rate, AUDIO_S16SYS,
                                                Uint8(c.channels), device->sampleRate());
    ASSERT_TRUE(whole);
    ASSERT_EQ(SDL_AudioStreamPut(whole, pcm.data(), int(pcm.size())), 0);
    // Flushing tells the converter no more input will come, so it hands over what it was holding
    // back; without it the end of the reference would be missing.
    ASSERT_EQ(SDL_AudioStreamFlush(whole), 0);
    std::vector<int16_t> expected(size_t(SDL_AudioStreamAvailable(whole)) / sizeof(int16_t));
    int got = SDL_AudioStreamGet(whole, expected.data(), int(expected.size() * sizeof(int16_t)));
    SDL_FreeAudioStream(whole);
    // Trims to what was delivered, in whole frames: 10 bytes of stereo are 5 samples, which makes
    // 2 frames and 4 samples. A negative result counts as nothing.
    expected.resize(size_t(std::max(got, 0)) / sizeof(int16_t) / size_t(c.channels) * size_t(c.channels));

    auto sound = device->Samples(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, c.channels);
    if (2 * c.rate == device->sampleRate()) {
      EXPECT_TRUE(sound->halfRate) << "kept at the file's rate";
      EXPECT_EQ(sound->samples.size(), size_t(c.frames * c.channels));
    }
    // One pass drops the converter's last look-ahead (512 of the file's frames at 22050 Hz); doubled
    // while playing, a file plays to its end.
    const size_t frames = expected.size() / size_t(c.channels);
    if (sound->halfRate) {
      // frames() counts at the device's rate, so a file kept at half that rate reports twice its
      // own frames.
      EXPECT_EQ(sound->frames(), size_t(2 * c.frames));
      ASSERT_GE(sound->frames(), frames);
    } else {
      ASSERT_EQ(sound->frames(), frames);
    }
    audio::VoiceMixer mixer;
    // Full volume and centred, so the mixer should pass the samples through unchanged and the
    // comparison sees only the conversion.
    ASSERT_NE(mixer.Play(sound, 1.0f, 0.0f, false), 0u);
    // The mixer writes left and right for each frame, hence twice the frames. A mono file has only
    // side 0, so its samples are compared with the left channel.
    std::vector<float> played(2 * frames);
    mixer.Mix(played.data(), frames);
    size_t worst = 0, at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      size_t frame = i / size_t(c.channels), side = i % size_t(c.channels);
      // Scales the mixer's floats back to 16-bit units, so the limit of 2 below means two steps of
      // the original sample range.
      auto d = size_t(std::abs(std::lround(played[2 * frame + side] * 32768.0f) - long(expected[i])));
      if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, 2u) << "sample " << at << " of " << expected.size();
    // Compares the shared pointers, not the contents: a second request must return the very same
    // decoded object.
    EXPECT_EQ(device->Samples(file), sound) << "decoded once";
  }
}

}  // namespace
