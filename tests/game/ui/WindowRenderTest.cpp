/*
 * Draws real frames in a hidden 360 by 640 window and compares a few pixels with the colours
 * expected there. SetUp starts the renderer with drawing off, DrawFrame turns it on for one frame,
 * and PixelAt reads the result back. A test must therefore let animations finish, then draw, then
 * sample. Where no GL context can be had, the tests skip.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui/GDPRWindow.h"
#include "core/ui/WarningWindow.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/render/RenderSystem.h"
#include "game/data/LevelStaticData.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/LevelsProgressPanel.h"
#include "game/ui/RateUsWindow.h"
#include "game/ui/ShopWindow.h"
#include "game/ui/SkinSavedWindow.h"
#include "game/ui/WinWindow.h"
#include "tests/game/ui/GameUiFixture.h"

using namespace ru::tovrik::game::ui;

namespace {

// Windows drawn offscreen: the panel shows its colours where the layout puts them. Only the frames that are
// looked at are drawn. With TOVRIK_UI_SHOTS set to a folder, every window is also written there as a PNG.
class WindowRenderTest : public gameui::GameUiTest {
 protected:
  void SetUp() override {
    GameUiTest::SetUp();
    engine::WindowOptions options;
    options.visible = false;
    options.width = 360;
    options.height = 640;
    // Without multisampling edges are not blended, and without vsync frames need not wait for a
    // display.
    options.msaaSamples = 0;
    options.vsync = false;
    std::string error;
    // GTEST_SKIP returns from SetUp, and the test body is then not run, so later code can count on
    // a started renderer.
    if (!E().Service<engine::RenderSystem>().StartWindow(options, error)) GTEST_SKIP() << "no GL context: " << error;
    E().Service<engine::RenderSystem>().SetDrawing(false);
  }
  // Draws one frame (and writes it to TOVRIK_UI_SHOTS when set).
  void DrawFrame(const std::string& name) {
    auto& render = E().Service<engine::RenderSystem>();
    render.SetDrawing(true);
    Frames(1);
    render.SetDrawing(false);
    if (const char* shots = std::getenv("TOVRIK_UI_SHOTS")) render.SaveScreenshot(std::string(shots) + "/" + name + ".png");
  }
  glm::u8vec4 PixelAt(glm::vec2 p) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // A failed read gives zero in all channels, which can't pass for the white, violet or blue the
    // tests look for.
    if (!E().Service<engine::RenderSystem>().ReadPixels(rgba, w, h)) return {};
    // Clamping keeps the index inside the buffer for points on or past the edge: x = 360 becomes
    // 359. A pixel takes four bytes, so (10, 2) at width 360 starts at byte (2 * 360 + 10) * 4 =
    // 2920.
    int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(int(p.y), 0, h - 1);
    const uint8_t* px = &rgba[size_t((y * w + x) * 4)];
    return {px[0], px[1], px[2], px[3]};
  }
};

TEST_F(WindowRenderTest, WindowsDrawTheirPanelsAboveTheDimmedScene) {
  struct Case {
    const char* name;
    std::function<engine::Node*()> open;
    const char* part = "Panel";               // looked at just inside its lower-left corner
    glm::ivec3 color = {255, 255, 255};      // what shows there
  };
  std::vector<Case> cases = {
      {"WinWindow", [&] { return Ui().OpenWindow<WinWindow>(); }},
      {"SkinSavedWindow", [&] { return Ui().OpenWindow<SkinSavedWindow>(); }},
      {"RateUsWindow", [&] { return Ui().OpenWindow<RateUsWindow>(); }},
      {"GDPRWindow", [&] { return Ui().OpenWindow<ru::tovrik::core::UI::Windows::GDPRWindow>(); }},
      {"WarningWindow", [&] { return Ui().OpenWindow<ru::tovrik::core::UI::Windows::WarningWindow>(); }},
      {"ShopWindow", [&] { return Ui().OpenWindow<ShopWindow>(); }, "TopBar", {140, 92, 245}},
  };
  for (auto& c : cases) {
    engine::Node* w = c.open();
    ASSERT_NE(w, nullptr) << c.name;
    Seconds(3.0);  // the fade-in; for the shop, its scene switch behind the white fade
    DrawFrame(c.name);
    engine::Node* panel = Part(w, c.part);
    ASSERT_NE(panel, nullptr) << c.name << " " << c.part;
    auto corners = panel->GetComponent<engine::RectTransform>()->GetWorldCorners();
    // Corner 0 is the lower-left one; six units inwards gets off the panel's very edge.
    glm::vec2 inside = glm::vec2(corners[0]) + glm::vec2(6.0f, 6.0f);
    auto px = PixelAt(inside);
    // Each channel may be off by 25, so the top bar's red of 140 passes from 115 to 165.
    EXPECT_NEAR(px.r, c.color.r, 25) << c.name;
    EXPECT_NEAR(px.g, c.color.g, 25) << c.name;
    EXPECT_NEAR(px.b, c.color.b, 25) << c.name;
    // Closed before the next case, so that its panel can't cover the point sampled there.
    Ui().CloseWindow(w, true);
    Seconds(0.5);
  }
}

TEST_F(WindowRenderTest, LevelScreenUiShowsItsButtonsAndProgressStrip) {
  auto prefab = E().resources().Load<engine::Prefab>("Prefabs/UI/MainUi");
  ASSERT_NE(prefab, nullptr);
  auto& levels = M<ru::tovrik::game::Data::GameStaticDataContainer>()->Levels;
  // Tops the loaded list up to twelve, enough for a full page of eleven; a list that is already
  // longer stays untouched.
  for (int i = int(levels.size()); i < 12; ++i) {
    auto level = std::make_shared<ru::tovrik::game::Data::LevelStaticData>();
    level->Ident = "Level" + std::to_string(i + 1);
    levels.push_back(level);
  }
  God().SetCurrentLevelIndex(3);
  engine::Node* mainUi = engine::Instantiate(*prefab);
  ASSERT_NE(mainUi, nullptr);
  Part(mainUi, "LevelsProgressPanel")->GetComponent<LevelsProgressPanel>()->SetEnabled(true);
  Seconds(0.2);
  DrawFrame("MainUi");
  // The restart button's blue at its centre.
  auto px = PixelAt(tests::ScreenCenterOf(Part(mainUi, "RestartButton")) + glm::vec2(20.0f, 20.0f));
  // Strong blue alone would also fit white, so the limit on red is what tells the button from a
  // white surface.
  EXPECT_GT(px.b, 200);
  EXPECT_LT(px.r, 120);
}

}  // namespace
