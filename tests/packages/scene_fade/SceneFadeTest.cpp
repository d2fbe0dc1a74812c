/*
 * Runs scene fades on a headless engine with two bare scenes and watches them from outside. The
 * fixture loads "Start", collects log lines that begin with "SceneFade" and finds the overlay
 * among the roots of the persistent scene. Each test starts a fade through the static SceneFade
 * calls, then steps the engine and reads the overlay's alpha, the active scene and the fading
 * flag. The third argument of Fade acts as a speed: at 2.0 each half takes 1 / 2 = 0.5 s.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "packages/scene_fade/SceneFade.h"
#include "tests/support/TestSupport.h"

using scene_fade::SceneFade;

namespace {

class SceneFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Start"));
    _logId = engine::Log::AddListener([this](engine::LogLevel, const std::string& m) {
      // A match at position 0 is a prefix test, so messages from other parts of the engine do not
      // disturb the count.
      if (m.rfind("SceneFade", 0) == 0) logged.push_back(m);
    });
  }
  void TearDown() override { engine::Log::RemoveListener(_logId); }

  engine::ScreenOverlay* FindOverlay() {
    for (engine::Node* root : engine.persistentScene().GetRootGameObjects())
      if (auto* overlay = root->GetComponentInChildren<engine::ScreenOverlay>(true)) return overlay;
    return nullptr;
  }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name(); }

  // Two scenes of nothing but a camera: the fade is tested on the engine alone.
  tests::PlainSceneAssets assets{{"Start", "ShopScene"}};
  // Built from assets.Options(), so assets must stay declared above it.
  engine::Engine engine{assets.Options()};
  std::vector<std::string> logged;

 private:
  int _logId = 0;
};

TEST_F(SceneFadeTest, FadesOutLoadsAtFullOpacityAndFadesBackIn) {
  SceneFade::Fade("ShopScene", glm::vec4(1, 1, 1, 1), 2.0f);
  EXPECT_TRUE(SceneFade::IsFading());
  engine::ScreenOverlay* overlay = FindOverlay();
  ASSERT_NE(overlay, nullptr);
  // The Ref tests false once the node is destroyed, which lets the test ask about it after the raw
  // overlay pointer has become unusable.
  engine::Ref<engine::Node> overlayNode(overlay->node());
  EXPECT_EQ(overlay->color, glm::vec4(1, 1, 1, 0));

  // First half: the old scene stays until the overlay is opaque; the overlay survives the load.
  double loadedAt = -1.0, opaqueAt = -1.0;
  float lastAlpha = 0.0f;
  bool rising = true;
  // The result is not checked here: on a time-out loadedAt stays -1 and the EXPECT_NEAR below
  // fails.
  engine.RunUntil(
      [&] {
        float a = overlay->color.a;
        if (a < lastAlpha) rising = false;
        if (opaqueAt < 0 && a >= 1.0f) opaqueAt = engine::Time::unscaledTime();
        if (loadedAt < 0 && ActiveScene() == "ShopScene") {
          loadedAt = engine::Time::unscaledTime();
          EXPECT_FLOAT_EQ(a, 1.0f);
        }
        lastAlpha = a;
        return loadedAt >= 0;
      },
      2.0);
  EXPECT_TRUE(rising);
  EXPECT_NEAR(opaqueAt, 0.5, 0.05);
  EXPECT_NEAR(loadedAt, 0.5, 0.1);
  ASSERT_TRUE(overlayNode);
  EXPECT_TRUE(SceneFade::IsFading());

  // Second half: back to transparent, then the flag clears and the overlay goes.
  EXPECT_TRUE(engine.RunUntil([&] { return !SceneFade::IsFading(); }, 2.0));
  EXPECT_NEAR(engine::Time::unscaledTime(), 1.0, 0.1);
  engine.RunFrames(1);
  EXPECT_FALSE(overlayNode);
  EXPECT_EQ(ActiveScene(), "ShopScene");
}

TEST_F(SceneFadeTest, ASecondFadeDuringOneOnlyLogs) {
  SceneFade::Fade("ShopScene", glm::vec4(1), 2.0f);
  engine.RunFor(0.2);
  SceneFade::Fade("Start", glm::vec4(0, 0, 0, 1), 2.0f);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("\"Start\""), std::string::npos);
  // 0.2 + 1.5 = 1.7 s is well past the 1.0 s that one fade at speed 2 takes.
  engine.RunFor(1.5);
  EXPECT_FALSE(SceneFade::IsFading());
  EXPECT_EQ(ActiveScene(), "ShopScene");
  EXPECT_EQ(FindOverlay(), nullptr);
}

TEST_F(SceneFadeTest, RunsOnGameTime) {
  engine::Time::SetTimeScale(0.5f);
  SceneFade::Fade("ShopScene", glm::vec4(1), 2.0f);
  engine.RunFor(0.75);  // 0.375 s of game time: still fading out
  EXPECT_EQ(ActiveScene(), "Start");
  EXPECT_TRUE(engine.RunUntil([&] { return ActiveScene() == "ShopScene"; }, 1.0));
  // The 0.5 s fade-out at half time scale takes 0.5 / 0.5 = 1.0 s of unscaled time.
  EXPECT_NEAR(engine::Time::unscaledTime(), 1.0, 0.1);
}

TEST_F(SceneFadeTest, AnUnknownSceneStillEndsTheFade) {
  SceneFade::Fade("NoSuchScene", glm::vec4(1), 4.0f);
  // Without a scene to load, the fade must still clear its flag, or later fades would be refused.
  EXPECT_TRUE(engine.RunUntil([&] { return !SceneFade::IsFading(); }, 2.0));
  EXPECT_EQ(ActiveScene(), "Start");
}

}  // namespace
