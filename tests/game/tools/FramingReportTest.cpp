// The framing measure on a scene of known size, and the level buttons' tap area in a real level.
#include <cmath>

#include <gtest/gtest.h>

#include "core/data/TimeUtils.h"
#include "core/managers/GameManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/SampleSceneManager.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"
#include "game/tools/FramingReport.h"
#include "game/tools/LevelRunner.h"
#include "tests/support/GameTest.h"

using namespace ru::tovrik::game;

namespace {

engine::Node* Build(const std::string& text) {
  std::string error;
  engine::Node* node = engine::BuildFromJson(engine::Json::parse(text), nullptr, "test", error);
  EXPECT_NE(node, nullptr) << error;
  return node;
}

}  // namespace

class FramingMeasureTest : public tests::EngineTest {};

// A camera with a 60 degree view on a 720 x 1280 screen sees 2 * 10 * tan(30) = 11.547 m high and
// 6.495 m wide at 10 m: a 2 m figure there is 221.7 px high, a 1 m button 110.9 px wide, and bounds at
// the view's side edges and a quarter of its height span the full width and half the height.
TEST_F(FramingMeasureTest, KnownSceneGivesItsKnownScreenSizes) {
  E().Service<engine::RenderSystem>().SetSize(720, 1280);
  Build(R"({"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 60}]})");
  engine::Node* level = Build(R"({"name": "Level", "children": [
      {"name": "Hero", "position": [0, 0, 10], "children": [
        {"name": "Body", "scale": [0.5, 2, 0.001], "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]},
      {"name": "Wide", "position": [-2, -3, 10], "components": [{"type": "LevelButton"},
        {"type": "BoxCollider", "Size": [1.5, 0.2, 0.001]}]},
      {"name": "Narrow", "position": [2, -3, 10], "components": [{"type": "LevelButton"},
        {"type": "BoxCollider", "Size": [1, 0.2, 0.001]}]},
      {"name": "Off", "active": false, "position": [0, -3, 10], "components": [{"type": "LevelButton"},
        {"type": "BoxCollider", "Size": [0.1, 0.1, 0.1]}]},
      {"name": "LevelBounds", "children": [
        {"name": "A", "position": [-3.2476, -2.8868, 10]}, {"name": "B", "position": [3.2476, 2.8868, 10]}]}]})");
  Frames(1);
  auto* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  auto framing = tools::MeasureFraming(*camera, level, level->Find("Hero"));
  EXPECT_NEAR(framing.heroPx, 221.7f, 1.0f);
  EXPECT_NEAR(framing.buttonPxMin, 110.9f, 1.0f);  // the smaller active one
  EXPECT_EQ(framing.buttons, 2);
  EXPECT_NEAR(framing.boundsW, 1.0f, 0.01f);
  EXPECT_NEAR(framing.boundsH, 0.5f, 0.01f);
}

TEST_F(FramingMeasureTest, PointsBehindTheCameraAreLeftOut) {
  E().Service<engine::RenderSystem>().SetSize(720, 1280);
  Build(R"({"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 60}]})");
  Frames(1);
  auto rect = tools::ProjectPoints(*engine::Camera::main(), {{0, 0, -5}, {1, 1, -5}});
  EXPECT_TRUE(rect.empty);
  EXPECT_EQ(rect.width(), 0.0f);
}

class LevelTapAreaTest : public tests::GameTest {};

// A thumb lands beside the cap: a tap 40 px off the centre of every button of the first levels, in any
// direction, still presses it (on the level's own camera at 720 x 1280).
TEST_F(LevelTapAreaTest, TapFortyPixelsOffTheCentreStillPressesTheButton) {
  E().Service<engine::RenderSystem>().SetSize(720, 1280);
  double now = 1.7e9;
  ru::tovrik::core::Utils::TimeUtils::SetClock([&now] { return now; });
  tools::LevelRunner runner(E());
  for (int level : {0, 3, 8, 15}) {
    tools::LevelRunOptions options;
    options.levelIndex = level;
    ASSERT_TRUE(runner.Begin(options)) << runner.result().error;
    for (int i = 0; i < 30 && runner.Step(); ++i) {
    }
    auto* controller = ru::tovrik::core::GameManager::instance->GetManager<SampleSceneManager>();
    auto* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    auto buttons = controller->level()->GetComponentsInChildren<LevelButton>(false);
    ASSERT_FALSE(buttons.empty());
    for (auto* button : buttons) {
      engine::Node* cap = button->node()->Find("Cap");
      glm::vec3 centre = camera->WorldToScreenPoint((cap ? cap : button->node())->position());
      for (glm::vec2 offset : {glm::vec2(40, 0), glm::vec2(-40, 0), glm::vec2(0, 40), glm::vec2(0, -40)}) {
        button->Enabled = true;
        now += 10.0;
        double before = button->lastClickTime();
        E().Service<engine::Input>().QueueTap({centre.x + offset.x, centre.y + offset.y});
        Frames(1);
        EXPECT_NE(button->lastClickTime(), before)
            << "level " << level + 1 << " " << button->node()->parent()->name << " offset " << offset.x << "," << offset.y;
      }
    }
    runner.Finish();
  }
  ru::tovrik::core::Utils::TimeUtils::SetClock({});
}
