/*
 * Checks whether windows on X are made through GLX or EGL, by setting environment variables and
 * then asking for the choice or opening a hidden window and reading its pixels. The variables
 * belong to the whole process, so TearDown clears them even when a test has failed.
 */
#include "engine/platform/WindowContextApi.h"

#include <cstdlib>

#include <SDL2/SDL.h>

#include "RenderFixture.h"

namespace engine::testing {
namespace {

// The process-wide choice is put back for the tests after these.
class WindowContextApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A video driver forced from outside may not be X11, and the choice between GLX and EGL only
    // matters there.
    if (!std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs an X display";
  }
  void TearDown() override {
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    SDL_ResetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
  }
};

TEST_F(WindowContextApiTest, AWindowWhoseEglCannotLoadOpensThroughGlx) {
  setenv("SDL_VIDEO_EGL_DRIVER", "libEGL-not-installed.so.1", 1);
  auto engine = std::make_unique<Engine>();
  std::string error;
  WindowOptions options;
  options.visible = false;
  options.width = 16;
  options.height = 16;
  ASSERT_TRUE(engine->Service<RenderSystem>().StartWindow(options, error)) << error;
  EXPECT_EQ(platform::ChooseWindowContextApi(), platform::WindowContextApi::Glx);

  // And it draws.
  Node* node = Node::Create("Main Camera");
  node->tag = "MainCamera";
  node->AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
  engine->RunFrames(1);
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(engine->Service<RenderSystem>().ReadPixels(pixels, width, height));
  // Four bytes a pixel: at 16 by 16 the centre is pixel 8 * 16 + 8 = 136, and its green byte is
  // 136 * 4 + 1 = 545.
  EXPECT_EQ(pixels[size_t(height / 2 * width + width / 2) * 4 + 1], 255);
}

TEST_F(WindowContextApiTest, ThePlayersSettingOutranksTheDefault) {
  setenv("SDL_VIDEO_X11_FORCE_EGL", "0", 1);
  EXPECT_EQ(platform::ChooseWindowContextApi(), platform::WindowContextApi::Glx);
  unsetenv("SDL_VIDEO_X11_FORCE_EGL");
  EXPECT_EQ(platform::ChooseWindowContextApi(), platform::WindowContextApi::Egl);
}

}  // namespace
}  // namespace engine::testing
