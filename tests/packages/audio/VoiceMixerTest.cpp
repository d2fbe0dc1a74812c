// The effect and music mix on its own, without a device: levels, pan, loops, endings, holds and clipping.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "packages/audio/VoiceMixer.h"

namespace {

using audio::Sound;
using audio::VoiceMixer;

// The level of a ramp's nth frame (exact in 16 bits and in floats).
float R(int n) { return float(n) / 1024.0f; }

// `frames` frames of a constant level (-1..1) on every channel.
std::shared_ptr<const Sound> Constant(size_t frames, float level, int channels = 2) {
  auto sound = std::make_shared<Sound>();
  sound->channels = channels;
  sound->samples.assign(frames * size_t(channels), int16_t(std::max(-32768.0f, level * 32768.0f)));
  return sound;
}

// Frames R(1), R(2), R(3) ... on the left and their negatives on the right, to see where a voice is.
std::shared_ptr<const Sound> Ramp(size_t frames) {
  auto sound = std::make_shared<Sound>();
  sound->channels = 2;
  for (size_t i = 0; i < frames; ++i) {
    sound->samples.push_back(int16_t(32 * (i + 1)));
    sound->samples.push_back(int16_t(-32 * int(i + 1)));
  }
  return sound;
}

std::vector<float> Mix(VoiceMixer& mixer, size_t frames) {
  std::vector<float> out(2 * frames, 7.0f);  // whatever was in the buffer is replaced
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(VoiceMixerTest, VolumeAndPanSetEachSide) {
  struct Case {
    float volume, pan, left, right;
    int channels = 2;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.5f, 0.5f},     // centre: full level both sides
      {0.5f, 0.0f, 0.25f, 0.25f},   // volume scales both
      {1.0f, -1.0f, 0.5f, 0.0f},    // hard left
      {1.0f, 1.0f, 0.0f, 0.5f},     // hard right
      {1.0f, 0.5f, 0.25f, 0.5f},    // the far side scaled by 1-|pan|, the near one untouched
      {0.8f, -0.25f, 0.4f, 0.3f},
      {2.0f, -3.0f, 0.5f, 0.0f},    // out of range: clamped
      {0.0f, 0.0f, 0.0f, 0.0f},
      {1.0f, 0.0f, 0.5f, 0.5f, 1},   // mono goes to both sides
      {1.0f, 0.5f, 0.25f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    VoiceMixer mixer;
    ASSERT_NE(mixer.Play(Constant(8, 0.5f, c.channels), c.volume, c.pan, false), 0u);
    auto out = Mix(mixer, 4);
    for (size_t f = 0; f < 4; ++f) {
      EXPECT_FLOAT_EQ(out[2 * f], c.left) << "volume " << c.volume << " pan " << c.pan << " channels " << c.channels;
      EXPECT_FLOAT_EQ(out[2 * f + 1], c.right) << "volume " << c.volume << " pan " << c.pan << " channels " << c.channels;
    }
  }
}

TEST(VoiceMixerTest, OneShotsEndMidBufferAndLoopsWrapAround) {
  VoiceMixer mixer;
  audio::VoiceId once = mixer.Play(Ramp(3), 1.0f, 0.0f, false);
  auto out = Mix(mixer, 5);
  EXPECT_EQ(out, (std::vector<float>{R(1), -R(1), R(2), -R(2), R(3), -R(3), 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(once)) << "ended inside the buffer";

  audio::VoiceId exact = mixer.Play(Ramp(4), 1.0f, 0.0f, false);
  Mix(mixer, 4);
  EXPECT_FALSE(mixer.IsPlaying(exact)) << "ended on the buffer's last frame";

  audio::VoiceId loop = mixer.Play(Ramp(3), 1.0f, 0.0f, true);
  out = Mix(mixer, 4);
  EXPECT_FLOAT_EQ(out[6], R(1)) << "the fourth frame is the loop's first again";
  out = Mix(mixer, 4);
  EXPECT_FLOAT_EQ(out[0], R(2)) << "and the next buffer goes on where it left off";
  EXPECT_FLOAT_EQ(out[2], R(3));
  EXPECT_FLOAT_EQ(out[4], R(1));
  out = Mix(mixer, 7);  // several wraps inside one buffer, starting at the loop's third frame
  EXPECT_FLOAT_EQ(out[0], R(3));
  EXPECT_FLOAT_EQ(out[2], R(1));
  EXPECT_FLOAT_EQ(out[8], R(1));
  EXPECT_FLOAT_EQ(out[12], R(3));
  EXPECT_TRUE(mixer.IsPlaying(loop));
  EXPECT_NE(once, exact);
  EXPECT_NE(exact, loop);
}

// A sound at half the device's rate plays each stored frame and one made from its neighbours through the
// response (here: halfway between them), across buffers and around its loop.
TEST(VoiceMixerTest, HalfRateSoundsPlayTwoFramesForEachStoredOne) {
  auto sound = std::make_shared<Sound>();
  sound->channels = 1;
  sound->samples = {1024, 2048, 4096};
  sound->halfRate = std::make_shared<const std::vector<float>>(std::vector<float>{0.5f, 1.0f, 0.5f});
  ASSERT_EQ(sound->frames(), 6u);
  VoiceMixer mixer;
  mixer.Play(sound, 1.0f, 0.0f, true);
  // Rounded to 16 bits at 32767/32768 as the converter writes them: 1024 -> 1024, 1536 -> 1536 ...
  auto level = [](float stored) { return std::round(stored / 32768.0f * 32767.0f) / 32768.0f; };
  std::vector<float> expected = {level(1024), level(1536), level(2048), level(3072), level(4096), level(2048)};
  std::vector<float> left;
  for (size_t buffer : {4, 5, 3}) {
    auto out = Mix(mixer, buffer);
    for (size_t i = 0; i < buffer; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]) << "mono on both sides";
      left.push_back(out[2 * i]);
    }
  }
  for (size_t i = 0; i < left.size(); ++i) EXPECT_FLOAT_EQ(left[i], expected[i % 6]) << "frame " << i;
}

TEST(VoiceMixerTest, PauseHoldsThePlaceAndStopEndsTheVoice) {
  VoiceMixer mixer;
  audio::VoiceId voice = mixer.Play(Ramp(6), 1.0f, 0.0f, false);
  Mix(mixer, 2);
  mixer.SetPaused(voice, true);
  EXPECT_EQ(Mix(mixer, 2), std::vector<float>(4, 0.0f));
  EXPECT_TRUE(mixer.IsPlaying(voice)) << "a paused voice is still there";
  mixer.SetPaused(voice, false);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], R(3)) << "resumes where it was paused";
  mixer.SetVolume(voice, 0.5f);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], R(2));
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(Mix(mixer, 2), std::vector<float>(4, 0.0f));
  mixer.Stop(voice);  // a stale handle does nothing
  mixer.SetPaused(0, true);
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(VoiceMixerTest, The25thVoiceIsRefusedAndAStaleHandleNeverTouchesItsSuccessor) {
  VoiceMixer mixer;
  std::vector<audio::VoiceId> voices;
  for (size_t i = 0; i < VoiceMixer::MAX_VOICES; ++i)
    voices.push_back(mixer.Play(Constant(100, R(1)), 1.0f, 0.0f, true));
  EXPECT_EQ(std::count(voices.begin(), voices.end(), 0u), 0);
  EXPECT_EQ(mixer.Play(Constant(100, R(1)), 1.0f, 0.0f, false), 0u) << "every voice is busy";
  EXPECT_EQ(mixer.playing(), VoiceMixer::MAX_VOICES);

  mixer.Stop(voices[3]);
  audio::VoiceId next = mixer.Play(Constant(100, R(1)), 1.0f, 0.0f, false);
  EXPECT_NE(next, 0u) << "a freed voice plays again";
  EXPECT_EQ(std::count(voices.begin(), voices.end(), next), 0) << "with a new handle";
  mixer.Stop(voices[3]);
  EXPECT_TRUE(mixer.IsPlaying(next));

  EXPECT_EQ(mixer.Play(nullptr, 1.0f, 0.0f, false), 0u);
  EXPECT_EQ(mixer.Play(Constant(0, 0.0f), 1.0f, 0.0f, true), 0u) << "an empty loop would never end";
}

TEST(VoiceMixerTest, MusicLoopsBesideEffectsWithItsOwnVolumeAndPause) {
  VoiceMixer mixer;
  EXPECT_FALSE(mixer.PlayMusic(Constant(0, 0.0f), 1.0f));
  ASSERT_TRUE(mixer.PlayMusic(Ramp(2), 1.0f));
  mixer.Play(Constant(1, 0.5f), 1.0f, 0.0f, false);
  auto out = Mix(mixer, 5);
  EXPECT_EQ(out, (std::vector<float>{0.5f + R(1), 0.5f - R(1), R(2), -R(2), R(1), -R(1), R(2), -R(2), R(1), -R(1)}));
  EXPECT_EQ(mixer.playing(), 0u) << "the music is no effect voice";

  mixer.SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], R(1));
  mixer.SetMusicPaused(true);
  EXPECT_EQ(Mix(mixer, 3), std::vector<float>(6, 0.0f));
  mixer.SetMusicPaused(false);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], R(1) / 2) << "after the pause it goes on from its place";
  mixer.StopMusic();
  EXPECT_EQ(Mix(mixer, 2), std::vector<float>(4, 0.0f));
}

TEST(VoiceMixerTest, TheSumIsClippedToTheSampleRange) {
  VoiceMixer mixer;
  mixer.Play(Constant(4, 0.75f), 1.0f, 0.0f, false);
  mixer.Play(Constant(4, 0.75f), 1.0f, 0.0f, false);
  mixer.PlayMusic(Constant(4, -0.25f), 1.0f);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 1.0f);
  mixer.PlayMusic(Constant(4, -1.0f), 1.0f);
  mixer.Play(Constant(4, -1.0f), 1.0f, 0.0f, false);
  mixer.Play(Constant(4, -1.0f), 1.0f, 0.0f, false);
  mixer.Play(Constant(4, -1.0f), 1.0f, 0.0f, false);
  auto out = Mix(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], -1.0f);
  EXPECT_FLOAT_EQ(out[1], -1.0f);
}

}  // namespace
