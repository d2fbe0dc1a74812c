// GIF recording: the ring buffer at the capture rate, the background save and a file giflib reads back.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "packages/gif/GifEncoder.h"
#include "packages/gif/GifRecorder.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// A synthetic frame source: a 64x48 picture whose colour changes with every frame read.
struct CountingSource {
  // Counts the reads and also picks the next frame's red level, so a test can compare it with the
  // number of captures it expects.
  int served = 0;
  bool operator()(gif::GifFrame& out) {
    out.width = 64;
    out.height = 48;
    out.rgba.assign(size_t(64) * 48 * 4, 255);
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
      // The cast keeps the low eight bits: the thirteenth read gives 120, and from the
      // twenty-seventh read on the value wraps, 260 becoming 4.
      out.rgba[i] = uint8_t(served * 10);
      // i / 4 is the pixel index and its remainder by 64 the column, so green climbs from 0 at the
      // left edge to 252 at the right on each row.
      out.rgba[i + 1] = uint8_t((i / 4) % 64 * 4);
    }
    ++served;
    return true;
  }
};

// The defaults are what an unreadable file yields: zero frames and a delay of -1, so the
// comparisons in the tests fail instead of reading stale values.
struct ReadBack {
  int frames = 0, width = 0, height = 0;
  bool loops = false;
  int delay = -1;
};

// Reads the file with giflib and copies the wanted facts into plain values, because closing the
// file frees the images and extension blocks they come from.
ReadBack ReadGif(const std::string& file) {
  ReadBack r;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (!gif) return r;
  if (DGifSlurp(gif) == GIF_OK) {
    r.frames = gif->ImageCount;
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    // Only the first image is asked for its delay, which giflib gives in hundredths of a second.
    for (int i = 0; i < gif->ImageCount && i < 1; ++i) {
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) r.delay = gcb.DelayTime;
    }
    // giflib attaches an extension to the image that follows it, and keeps those after the last
    // image on the file itself, so both places are searched. An application extension of whatever
    // name sets the flag.
    for (int i = 0; i < gif->ExtensionBlockCount; ++i)
      if (gif->ExtensionBlocks[i].Function == APPLICATION_EXT_FUNC_CODE) r.loops = true;
    if (gif->ImageCount > 0)
      for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i)
        if (gif->SavedImages[0].ExtensionBlocks[i].Function == APPLICATION_EXT_FUNC_CODE) r.loops = true;
  }
  DGifCloseFile(gif, &error);
  return r;
}

TEST(GifEncoder, WritesAnAnimatedGifThatReadsBack) {
  CountingSource source;
  std::vector<gif::GifFramePtr> frames;
  for (int i = 0; i < 7; ++i) {
    gif::GifFrame f;
    source(f);
    frames.push_back(std::make_shared<gif::GifFrame>(gif::ScaleFrame(f, 32, 24)));
  }
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's file.
  fs::path file = fs::temp_directory_path() / ("tovrik-gif-" + std::to_string(::getpid()) + ".gif");
  std::string error;
  ASSERT_TRUE(gif::EncodeGif(frames, file.string(), {}, error)) << error;
  ReadBack r = ReadGif(file.string());
  EXPECT_EQ(r.frames, 7);
  EXPECT_EQ(r.width, 32);
  EXPECT_EQ(r.height, 24);
  // 100 hundredths of a second over 12 frames is 8.33, stored as the whole number 8.
  EXPECT_EQ(r.delay, 8) << "12 frames per second";
  EXPECT_TRUE(r.loops);
  // The good file has to go before the refused calls below, or the final check that no file exists
  // would find this one.
  fs::remove(file);

  // One empty frame behind seven good ones shows that a single bad frame makes the whole call
  // fail.
  frames.push_back(std::make_shared<gif::GifFrame>(gif::GifFrame{}));
  EXPECT_FALSE(gif::EncodeGif(frames, file.string(), {}, error)) << "a malformed frame is refused";
  // The vector type is spelled out because EncodeGif takes lists of plain and of packed frames,
  // and bare braces would not tell which is meant.
  EXPECT_FALSE(gif::EncodeGif(std::vector<gif::GifFramePtr>{}, file.string(), {}, error));
  EXPECT_FALSE(fs::exists(file));
}

// Packed frames come back with their colours exactly (alpha opaque) whatever the picture, and encode to
// the very file their unpacked pixels give.
TEST(GifEncoder, PackedFramesKeepTheirColoursAndEncodeAlike) {
  // Builds an opaque picture by asking colour for each pixel, row by row from the top, which also
  // fixes the order in which the noise generator is stepped.
  auto picture = [](int width, int height, auto colour) {
    gif::GifFrame f;
    f.width = width;
    f.height = height;
    f.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        glm::ivec3 c = colour(x, y);
        uint8_t* p = &f.rgba[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
      }
    return f;
  };
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  uint32_t seed = 7;
  auto noise = [&](int, int) {
    // Unsigned overflow is defined to wrap, which this generator relies on. The colour is taken
    // from the upper three bytes, as the lowest bits of such a generator repeat soonest.
    seed = seed * 1664525u + 1013904223u;
    return glm::ivec3(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255);
  };
  // From easy to hard: a single pixel, one flat colour at odd sizes, smooth ramps, and noise that
  // offers next to nothing to compress.
  const gif::GifFrame cases[] = {
      picture(1, 1, [](int, int) { return glm::ivec3(0, 128, 255); }),
      picture(33, 17, [](int, int) { return glm::ivec3(40, 40, 60); }),
      picture(64, 48, [](int x, int y) { return glm::ivec3(x * 4, y * 5, 255 - x); }),  // steps that wrap below zero
      picture(31, 29, noise)};
  for (const auto& frame : cases) {
    auto packed = gif::PackedFrame::Pack(frame);
    ASSERT_TRUE(packed);
    gif::GifFrame back = packed->Unpack();
    ASSERT_TRUE(back.Valid()) << frame.width;
    EXPECT_EQ(back.rgba, frame.rgba) << frame.width << " x " << frame.height;
  }
  // The flat picture holds 33 * 17 * 4 = 2244 bytes, so its packed form must stay below 112.
  EXPECT_LT(gif::PackedFrame::Pack(cases[1])->packedBytes(), cases[1].rgba.size() / 20) << "flat colour packs small";

  CountingSource source;
  std::vector<gif::GifFramePtr> frames;
  std::vector<gif::PackedFramePtr> packed;
  for (int i = 0; i < 13; ++i) {
    gif::GifFrame f;
    source(f);
    // Both lists are filled from the same frame, so a difference between the two files can only
    // come from the packing.
    frames.push_back(std::make_shared<gif::GifFrame>(f));
    packed.push_back(gif::PackedFrame::Pack(f));
  }
  fs::path a = fs::temp_directory_path() / ("tovrik-gif-raw-" + std::to_string(::getpid()) + ".gif");
  fs::path b = fs::temp_directory_path() / ("tovrik-gif-packed-" + std::to_string(::getpid()) + ".gif");
  std::string error;
  ASSERT_TRUE(gif::EncodeGif(frames, a.string(), {}, error)) << error;
  ASSERT_TRUE(gif::EncodeGif(std::move(packed), b.string(), {}, error)) << error;
  // Binary mode and the stream buffer iterator deliver each byte as stored, white space included.
  auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(a), bytes(b));
  EXPECT_EQ(ReadGif(b.string()).frames, 13);
  fs::remove(a);
  fs::remove(b);
  // A list holding a null frame must be refused too. The file was removed just above, so the check
  // after it shows that nothing was left behind.
  EXPECT_FALSE(gif::EncodeGif(std::vector<gif::PackedFramePtr>{nullptr}, b.string(), {}, error));
  EXPECT_FALSE(fs::exists(b));
}

TEST(GifEncoder, AReplayTakesTheSamePermissionsAsAScreenshot) {
  // One rule for the player's pictures: both follow the umask, neither is made owner-only.
  mode_t old = ::umask(022);
  fs::path dir = fs::temp_directory_path() / ("tovrik-gif-perms-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  gif::GifFrame f;
  CountingSource source;
  source(f);
  std::string error;
  // The results are held in variables and asserted later, because a failed ASSERT returns at once
  // and would leave the changed umask to the tests that follow.
  bool gifSaved = gif::EncodeGif({std::make_shared<gif::GifFrame>(gif::ScaleFrame(f, 8, 6))}, (dir / "a.gif").string(), {},
                                 error);
  bool pngSaved = engine::WritePng((dir / "a.png").string(), 2, 2, std::vector<uint8_t>(16, 200));
  ::umask(old);
  ASSERT_TRUE(gifSaved) << error;
  ASSERT_TRUE(pngSaved);
  auto perms = [&](const char* name) { return fs::status(dir / name).permissions(); };
  EXPECT_EQ(perms("a.gif"), perms("a.png"));
  // A file created with mode 0666 under umask 022 ends up as 0644.
  EXPECT_EQ(perms("a.gif"), fs::perms(0644));
  fs::remove_all(dir);
}

TEST(GifRecorder, KeepsTheLastSecondsAtItsRateAndSavesInTheBackground) {
  engine::Engine engine;
  auto* node = engine::Node::Create("Recorder");
  auto* recorder = node->AddComponent<gif::GifRecorder>();
  CountingSource source;
  // The reference wrapper makes the recorder call this very object; with a copy, served would stay
  // at 0 here.
  recorder->SetFrameSource(std::ref(source));
  recorder->Setup(nullptr, nullptr, true, 40, 400, 12, 5.0f, 0, 100, 12);
  // 12 frames per second for 5 seconds make 60 slots.
  EXPECT_EQ(recorder->capacity(), 60u);
  engine.RunFor(1.0);
  EXPECT_EQ(source.served, 0) << "set up, not yet recording";
  recorder->Record();
  engine.RunFor(1.0);
  EXPECT_NEAR(source.served, 12, 1) << "12 frames per second from a 60 fps game";
  engine.RunFor(9.0);
  // Ten seconds of recording bring about 120 captures, so the older half has been pushed out by
  // now.
  EXPECT_EQ(recorder->Frames().size(), 60u) << "5 s buffer";
  // 40 * 48 / 64 = 30, which replaces the 400 handed to Setup.
  EXPECT_EQ(recorder->height(), 30) << "height from the source's aspect";
  auto textures = recorder->FrameTextures();
  ASSERT_EQ(textures.size(), 60u);
  EXPECT_EQ(textures[0]->width(), 40);
  EXPECT_EQ(textures[0]->height(), 30);
  recorder->Pause();
  int served = source.served;
  engine.RunFor(1.0);
  EXPECT_EQ(source.served, served);

  std::vector<std::pair<int, std::string>> saved;
  recorder->OnFileSaved.Add([&](int id, std::string file) { saved.emplace_back(id, file); });
  int id = recorder->Save();
  EXPECT_GT(id, 0);
  // Waits until the file is written, yet the callback still needs a frame of the engine to be
  // delivered, hence the RunFrames below.
  recorder->WaitForSaves();
  EXPECT_TRUE(saved.empty()) << "reported on the main thread, in a frame";
  engine.RunFrames(1);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, id);
  EXPECT_EQ(fs::path(saved[0].second).parent_path(), fs::path(engine.dataDir()) / "pictures");
  ReadBack r = ReadGif(saved[0].second);
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 30);
}

TEST(GifRecorder, TheMaterialColourTintsTheCapturedFrames) {
  engine::Engine engine;
  auto* recorder = engine::Node::Create("Recorder")->AddComponent<gif::GifRecorder>();
  recorder->SetFrameSource([](gif::GifFrame& f) {
    f.width = f.height = 4;
    // 4 * 4 pixels of 4 bytes are 64 bytes, all 200. Alpha is 200 as well, so the 255 expected
    // below shows that it is replaced and not passed through.
    f.rgba.assign(64, 200);
    return true;
  });
  recorder->Setup(nullptr, std::make_shared<engine::Material>(glm::vec4(0.5f, 1.0f, 0.0f, 1.0f)), false, 4, 4, 12, 1.0f,
                  0, 100, 12);
  recorder->Record();
  engine.RunFrames(1);
  auto frames = recorder->Frames();
  ASSERT_FALSE(frames.empty());
  const auto& px = frames.back()->rgba;
  // 200 times the material's 0.5, 1 and 0 gives 100, 200 and 0.
  EXPECT_EQ(px[0], 100);
  EXPECT_EQ(px[1], 200);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 255) << "a GIF frame is opaque";
}

// Without Setup or a captured frame Save returns 0, and the failure is reported inside the call,
// while a finished save is reported in a later frame.
TEST(GifRecorder, SavingNothingReportsAFailure) {
  engine::Engine engine;
  auto* recorder = engine::Node::Create("Recorder")->AddComponent<gif::GifRecorder>();
  int failures = 0;
  recorder->OnSaveFailed.Add([&](int, std::string) { ++failures; });
  EXPECT_EQ(recorder->Save(), 0);
  EXPECT_EQ(failures, 1);
}

}  // namespace

#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

// Drawn frames reach the buffer at the GIF's size, scaled on the GPU, upright and in the scene's colours.
TEST_F(RenderFixture, TheRecorderKeepsDrawnFramesAtTheGifsSize) {
  MakeCamera({0, 0, 1, 1});
  MakeBox({0, 3, 0}, {1, 0, 0, 1}, {10, 4, 1});  // the top of the picture red, the bottom blue
  // No frame source is set here, so the recorder has to take its pictures from what the fixture
  // draws.
  auto* recorder = Node::Create("Recorder")->AddComponent<gif::GifRecorder>();
  recorder->Setup(nullptr, nullptr, true, 30, 400, 12, 1.0f, 0, 100, 12);
  recorder->Record();
  engine->RunFor(0.5);
  auto frames = recorder->Frames();
  ASSERT_FALSE(frames.empty());
  const gif::GifFrame& f = *frames.back();
  EXPECT_EQ(f.width, 30);
  // Multiplying before dividing matters in integer arithmetic: H / W on its own would be 0 for a
  // picture wider than it is high.
  EXPECT_EQ(f.height, 30 * H / W) << "height from the drawn frame's aspect";
  // Reads the pixel in the middle column of row y, with row 0 first in memory.
  auto at = [&](int y) {
    const uint8_t* p = &f.rgba[(size_t(y) * f.width + f.width / 2) * 4];
    return glm::ivec4(p[0], p[1], p[2], p[3]);
  };
  EXPECT_TRUE(Near(at(0), {255, 0, 0, 255})) << "first row is the top";
  EXPECT_TRUE(Near(at(f.height - 1), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace engine::testing
