// The shader warm-up reports what kept it from warming; the game then draws as without it.
#include <cstdlib>
#include <filesystem>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"
#include "engine/render/gl/GLWarmUp.h"

namespace engine::gl {
namespace {

// Whether a warm-up may run in this process: only beside windows made through GLX (see SafeBesideWindows;
// here the test program's own windows are offscreen ones without a display).
bool BesideGlxWindows() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool safe = GLWarmUp::SafeBesideWindows();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return safe;
}

TEST(GLWarmUpTest, WithoutAnEglLibraryItFinishesAtOnceAndSaysWhy) {
  GLWarmUp::Options options;
  options.draws = FirstFrameDraws(RenderTier::ForLevel(0, 4, 2048), true);
  options.eglLibrary = "libtovrik-no-such-egl.so.1";
  auto warmUp = GLWarmUp::Start(options);
  std::string problem;
  EXPECT_FALSE(warmUp->Finish(10.0, problem));
  EXPECT_NE(problem.find("libtovrik-no-such-egl.so.1"), std::string::npos) << problem;
  EXPECT_TRUE(warmUp->finished());
  EXPECT_EQ(warmUp->renderer(), "");
}

// A complete warm-up marks the cache folder: the next start with that cache skips it, and one whose cache
// was emptied warms again.
TEST(GLWarmUpTest, CompleteWarmUpMarksTheCacheSoTheNextStartSkipsIt) {
  if (!BesideGlxWindows()) GTEST_SKIP() << "the game's windows here do not use GLX";
  namespace fs = std::filesystem;
  fs::path cache = platform::MakeTemporaryFolder("tovrik-warm-mark");
  std::string previous = std::getenv("MESA_SHADER_CACHE_DIR") ? std::getenv("MESA_SHADER_CACHE_DIR") : "";
  setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
  GLWarmUp::Options options;
  options.draws = {{DrawState::Program::Ui, DrawPass::Ui, DrawState::Target::Picture, DrawState::Sampled::Glyphs}};
  options.mark = GLWarmUp::MarkFor(options.draws);
  std::string problem;
  bool complete = false;
  for (int start = 0; start < 2; ++start) {
    auto warmUp = GLWarmUp::Start(options);
    ASSERT_TRUE(warmUp) << "start " << start;
    complete = warmUp->Finish(30.0, problem);
    if (!complete) break;
    EXPECT_TRUE(fs::exists(options.mark));
    EXPECT_FALSE(GLWarmUp::Start(options)) << "start " << start << ": the cache is warm";
    fs::remove_all(cache / "mesa_shader_cache");
  }
  if (previous.empty()) unsetenv("MESA_SHADER_CACHE_DIR");
  else setenv("MESA_SHADER_CACHE_DIR", previous.c_str(), 1);
  fs::remove_all(cache);
  if (!complete) GTEST_SKIP() << "no warm-up on this machine: " << problem;
}

// The description follows the tier: its shadow filter and casters, its samples, and the window copy
// only for a shown window.
TEST(GLWarmUpTest, FirstFrameDrawsFollowTheTier) {
  auto count = [](const std::vector<DrawState>& draws, auto&& pred) {
    return std::count_if(draws.begin(), draws.end(), pred);
  };
  auto plain = FirstFrameDraws(RenderTier::ForLevel(0, 4, 2048), false);
  auto shadowed = FirstFrameDraws(RenderTier::ForLevel(3, 4, 2048), true);
  auto isDepth = [](const DrawState& d) { return d.program == DrawState::Program::Depth; };
  auto isWindow = [](const DrawState& d) { return d.target == DrawState::Target::Window; };
  auto nineTaps = [](const DrawState& d) { return d.program == DrawState::Program::Lit && d.litFilter == 3; };
  auto sampled = [](const DrawState& d) { return d.target == DrawState::Target::Scene && d.samples == 4; };
  EXPECT_EQ(count(plain, isDepth), 0);
  EXPECT_EQ(count(plain, isWindow), 0);
  EXPECT_EQ(count(plain, nineTaps), 0);
  EXPECT_EQ(count(plain, sampled), 0);
  EXPECT_EQ(count(shadowed, isDepth), 1);
  EXPECT_EQ(count(shadowed, isWindow), 1);
  EXPECT_EQ(count(shadowed, nineTaps), 4);  // opaque and blended, textured or not
  EXPECT_EQ(count(shadowed, sampled), count(shadowed, [](const DrawState& d) { return d.target == DrawState::Target::Scene; }));
}

}  // namespace
}  // namespace engine::gl
