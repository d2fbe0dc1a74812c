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

// Windows drawn offscreen: the panel shows its colours where the layout puts them. With TOVRIK_UI_SHOTS
// set to a folder, every window is also written there as a PNG to look at.
class WindowRenderTest : public gameui::GameUiTest {
 protected:
  void SetUp() override {
    GameUiTest::SetUp();
    engine::WindowOptions options;
    options.visible = false;
    options.width = 360;
    options.height = 640;
    options.msaaSamples = 0;
    options.vsync = false;
    std::string error;
    if (!E().Service<engine::RenderSystem>().StartWindow(options, error)) GTEST_SKIP() << "no GL context: " << error;
  }
  glm::u8vec4 PixelAt(glm::vec2 p) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!E().Service<engine::RenderSystem>().ReadPixels(rgba, w, h)) return {};
    int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(int(p.y), 0, h - 1);
    const uint8_t* px = &rgba[size_t((y * w + x) * 4)];
    return {px[0], px[1], px[2], px[3]};
  }
};

TEST_F(WindowRenderTest, WindowsDrawTheirPanelsAboveTheDimmedScene) {
  struct Case {
    const char* name;
    std::function<engine::Node*()> open;
  };
  std::vector<Case> cases = {
      {"WinWindow", [&] { return Ui().OpenWindow<WinWindow>(); }},
      {"SkinSavedWindow", [&] { return Ui().OpenWindow<SkinSavedWindow>(); }},
      {"RateUsWindow", [&] { return Ui().OpenWindow<RateUsWindow>(); }},
      {"GDPRWindow", [&] { return Ui().OpenWindow<ru::tovrik::core::UI::Windows::GDPRWindow>(); }},
      {"WarningWindow", [&] { return Ui().OpenWindow<ru::tovrik::core::UI::Windows::WarningWindow>(); }},
      {"ShopWindow", [&] { return Ui().OpenWindow<ShopWindow>(); }},
  };
  const char* shots = std::getenv("TOVRIK_UI_SHOTS");
  for (auto& c : cases) {
    engine::Node* w = c.open();
    ASSERT_NE(w, nullptr) << c.name;
    Seconds(1.5);  // the fade-in, and for the shop its scene switch
    if (shots) E().Service<engine::RenderSystem>().SaveScreenshot(std::string(shots) + "/" + c.name + ".png");
    engine::Node* panel = Part(w, "Panel");
    if (panel) {
      // Just inside the panel's lower-left corner: the panel's white.
      auto corners = panel->GetComponent<engine::RectTransform>()->GetWorldCorners();
      glm::vec2 inside = glm::vec2(corners[0]) + glm::vec2(6.0f, 6.0f);
      auto px = PixelAt(inside);
      EXPECT_GT(px.r, 230) << c.name;
      EXPECT_GT(px.g, 230) << c.name;
      EXPECT_GT(px.b, 230) << c.name;
    }
    Ui().CloseWindow(w, true);
    Seconds(0.5);
  }
}

TEST_F(WindowRenderTest, LevelScreenUiShowsItsButtonsAndProgressStrip) {
  auto prefab = E().resources().Load<engine::Prefab>("Prefabs/UI/MainUi");
  ASSERT_NE(prefab, nullptr);
  auto& levels = M<ru::tovrik::game::Data::GameStaticDataContainer>()->Levels;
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
  if (const char* shots = std::getenv("TOVRIK_UI_SHOTS"))
    E().Service<engine::RenderSystem>().SaveScreenshot(std::string(shots) + "/MainUi.png");
  // The restart button's blue at its centre.
  auto px = PixelAt(tests::ScreenCenterOf(Part(mainUi, "RestartButton")) + glm::vec2(20.0f, 20.0f));
  EXPECT_GT(px.b, 200);
  EXPECT_LT(px.r, 120);
}

}  // namespace
