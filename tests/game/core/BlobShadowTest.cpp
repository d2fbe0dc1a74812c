// The soft shadow every figure template carries: on drawn frames it lies on the ground under the figure's
// body and hides when nothing is below.
#include "game/core/BlobShadow.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/game/core/FigureFixture.h"

namespace {

using ru::tovrik::game::BlobShadow;

// The shadow is placed only on drawn frames, so these run with a small offscreen picture.
class BlobShadowTest : public tests::FigureTest {
 protected:
  // The base SetUp runs first because the window is started through the engine it prepares.
  // StartWindow returns false and fills `error` when no GL context can be made, and the test is
  // then skipped instead of failed.
  void SetUp() override {
    FigureTest::SetUp();
    engine::WindowOptions options;
    options.visible = false;
    options.width = 90;
    options.height = 160;
    options.msaaSamples = 0;
    options.vsync = false;
    std::string error;
    if (!engine->Service<engine::RenderSystem>().StartWindow(options, error)) GTEST_SKIP() << "no GL context: " << error;
  }
  BlobShadow* Shadow(engine::Node* figure) {
    // EXPECT reports a missing shadow but does not stop the test, so callers must still assert on
    // the returned pointer before using it.
    auto* shadow = figure->GetComponentInChildren<BlobShadow>(true);
    EXPECT_NE(shadow, nullptr) << figure->name << " carries no blob shadow";
    return shadow;
  }
};

TEST_F(BlobShadowTest, EveryFigureTemplateCastsItOnTheGroundUnderTheBody) {
  Ground();
  for (const char* path : {"Prefabs/Characters/Hero", "Prefabs/Characters/SkinBearer", "Prefabs/Characters/Enemy"}) {
    SCOPED_TRACE(path);
    engine::Node* figure = engine::InstantiatePath(path);
    ASSERT_NE(figure, nullptr);
    // Standing at x = 2 tells a shadow that follows the body from one left at the origin, which
    // would miss the 0.3 tolerance below.
    figure->SetPosition({2, 0, 0});
    Frames(3);
    BlobShadow* shadow = Shadow(figure);
    ASSERT_NE(shadow, nullptr);
    auto* renderer = shadow->GetComponent<engine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->enabled());
    glm::vec3 at = shadow->node()->position();
    // Ground() is centred at y = -0.5 and is 1 high, so its top is at 0 and the expected height is
    // Lift alone.
    EXPECT_NEAR(at.y, shadow->Lift, 0.01f) << "just above the ground's top";
    EXPECT_NEAR(at.x, 2.0f, 0.3f);
    EXPECT_NEAR(at.z, 0.0f, 0.3f);
    engine::DestroyImmediate(figure);
  }
}

TEST_F(BlobShadowTest, ItHidesWhenNothingIsBelow) {
  engine::Node* ground = Ground();
  auto* hero = Figure("Hero", {0, 0, 0});
  ASSERT_NE(hero, nullptr);
  Frames(2);
  BlobShadow* shadow = Shadow(hero->node());
  ASSERT_NE(shadow, nullptr);
  auto* renderer = shadow->GetComponent<engine::Renderer>();
  ASSERT_TRUE(renderer->enabled());
  // The ground goes only after the shadow was seen enabled, so the last check cannot pass on a
  // shadow that never showed.
  engine::DestroyImmediate(ground);
  Frames(1);
  EXPECT_FALSE(renderer->enabled());
}

}  // namespace
