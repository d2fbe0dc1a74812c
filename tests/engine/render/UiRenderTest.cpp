// The UI draw list, screen overlays and text, drawn above the scene.
#include <filesystem>

#include <imgui.h>

#include "engine/core/Behaviour.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/render/Font.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

class UiRenderTest : public RenderFixture {
 protected:
  // Fills the draw list every frame, the way the UI does in the Render phase.
  void Fill(std::function<void(UiDrawList&)> fill) {
    engine->AddPhaseCallback(FramePhase::Render, RenderSystem::UI_FILL_PRIORITY, [this, fill] { fill(rs().uiDrawList()); });
  }
};

// Draws a filled square into the immediate-mode pass from a given frame on.
class SquareOnGui : public Behaviour {
 public:
  int frame = 0, firstDrawnFrame = 2;
  void OnGUI() override {
    if (++frame < firstDrawnFrame) return;
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(40, 40), IM_COL32(255, 255, 0, 255));
  }
};

// The pass makes its program and font texture only when a frame first draws something; that frame and
// the ones after show what it drew (its fills sample the font texture's white texel).
TEST_F(UiRenderTest, ImmediateModeDrawsFromTheFirstFrameThatDrawsSomething) {
  MakeCamera({0, 0, 1, 1});
  Node::Create("Gui")->AddComponent<SquareOnGui>();
  Frame();
  EXPECT_TRUE(Near(At(25, H - 25), {0, 0, 255, 255}));  // nothing drawn yet
  for (int frame = 2; frame <= 3; ++frame) {
    Frame();
    SavePng("immediate_mode_" + std::to_string(frame));
    EXPECT_TRUE(Near(At(25, H - 25), {255, 255, 0, 255})) << "frame " << frame;
    EXPECT_TRUE(Near(At(60, H - 60), {0, 0, 255, 255})) << "frame " << frame;
  }
}

TEST_F(UiRenderTest, HalfTransparentQuadBlendsOverTheScene) {
  MakeCamera({0, 0, 1, 1});
  Fill([](UiDrawList& list) {
    list.BeginCanvas(0);
    list.AddQuad(UiDrawList::RectQuad({10, 10, 40, 40}, {1, 0, 0, 0.5f}));
  });
  Frame();
  SavePng("ui_blend");
  EXPECT_TRUE(Near(At(30, 30), {128, 0, 127, 255}, 10));
  EXPECT_TRUE(Near(At(60, 60), {0, 0, 255, 255}));
}

TEST_F(UiRenderTest, CanvasesDrawBySortingOrderAboveTheScene) {
  MakeCamera();
  MakeBox({0, 0, 0}, {0, 1, 0, 1}, {20, 20, 1});  // fills the view
  Fill([](UiDrawList& list) {
    list.BeginCanvas(5);
    list.AddQuad(UiDrawList::RectQuad({0, 0, 50, 50}, {0, 0, 1, 1}));
    list.BeginCanvas(-3);  // submitted later, drawn first
    list.AddQuad(UiDrawList::RectQuad({20, 20, 60, 60}, {1, 0, 0, 1}));
    list.AddQuad(UiDrawList::RectQuad({70, 70, 10, 10}, {1, 1, 0, 1}));  // later item of a canvas on top
    list.AddQuad(UiDrawList::RectQuad({65, 65, 20, 20}, {1, 0, 1, 0.0f}));  // invisible
  });
  Frame();
  SavePng("ui_order");
  EXPECT_TRUE(Near(At(30, 30), {0, 0, 255, 255}));   // both canvases: order 5 wins
  EXPECT_TRUE(Near(At(60, 60), {255, 0, 0, 255}));   // only order -3
  EXPECT_TRUE(Near(At(75, 75), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(At(5, 150), {0, 255, 0, 255}));   // scene
}

TEST_F(UiRenderTest, ScreenOverlayCoversCanvasesBelowItsOrderOnly) {
  MakeCamera({0, 0, 1, 1});
  Node::Create("Fade")->AddComponent<ScreenOverlay>()->color = {1, 1, 1, 1};
  Fill([](UiDrawList& list) {
    list.BeginCanvas(100);
    list.AddQuad(UiDrawList::RectQuad({0, 0, 40, 40}, {1, 0, 0, 1}));
    list.BeginCanvas(32767);
    list.AddQuad(UiDrawList::RectQuad({50, 50, 20, 20}, {0, 1, 0, 1}));
  });
  Frame();
  EXPECT_TRUE(Near(At(20, 20), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(At(80, 150), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(At(60, 60), {0, 255, 0, 255}));
}

TEST_F(UiRenderTest, ClipRectHidesWhatLiesOutside) {
  MakeCamera();
  Fill([](UiDrawList& list) {
    list.BeginCanvas(0);
    list.PushClipRect({0, 0, 45, 160});
    list.AddQuad(UiDrawList::RectQuad({0, 0, 90, 160}, {1, 1, 1, 1}));
    list.PopClipRect();
  });
  Frame();
  EXPECT_TRUE(Near(At(20, 80), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(At(70, 80), {0, 0, 0, 255}));
}

TEST_F(UiRenderTest, TexturedQuadShowsItsUvRect) {
  MakeCamera();
  auto texture = std::make_shared<Texture>(2, 1);
  texture->SetPixel(0, 0, {255, 0, 0, 255});
  texture->SetPixel(1, 0, {0, 0, 255, 255});
  texture->filterMode = FilterMode::Point;
  Fill([texture](UiDrawList& list) {
    list.AddQuad(UiDrawList::RectQuad({0, 0, 40, 40}, {1, 1, 1, 1}, texture, {0.5f, 0, 0.5f, 1}));  // right half only
    list.AddQuad(UiDrawList::RectQuad({50, 0, 40, 40}, {1, 1, 1, 1}, texture));
  });
  Frame();
  EXPECT_TRUE(Near(At(10, 20), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(At(52, 20), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(88, 20), {0, 0, 255, 255}));
}

// A loaded picture's pixels are let go once uploaded; an upload after that (a changed version, or the
// GPU copy collected) decodes them again instead of sending nothing.
TEST_F(UiRenderTest, LoadedPictureIsDrawnAgainAfterItsPixelsWereLetGo) {
  MakeCamera();
  std::filesystem::path dir = platform::MakeTemporaryFolder("tovrik-ui-picture");
  std::string file = (dir / "green.png").string();
  std::vector<uint8_t> green(32 * 32 * 4, 255);
  for (size_t i = 0; i < green.size(); i += 4) green[i] = green[i + 2] = 0;
  ASSERT_TRUE(WritePng(file, 32, 32, green));
  std::string error;
  std::shared_ptr<Texture> texture = Sprite::FromFile(file, error);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(texture) << error;
  Fill([texture](UiDrawList& list) { list.AddQuad(UiDrawList::RectQuad({0, 0, 40, 40}, {1, 1, 1, 1}, texture)); });
  for (int upload = 0; upload < 2; ++upload) {
    Frame();
    EXPECT_TRUE(Near(At(20, 20), {0, 255, 0, 255})) << "upload " << upload;
    EXPECT_FALSE(texture->pixelsHeld()) << "upload " << upload;
    texture->Apply();
  }
}

TEST_F(UiRenderTest, ShrunkPictureShowsTheAverageOfItsTexels) {
  // Columns of red and blue drawn 16 times smaller: the smaller levels must exist and hold the average,
  // or the picture reads black (an incomplete texture) or as one of the stripes.
  MakeCamera();
  auto texture = std::make_shared<Texture>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texture->SetPixel(x, y, x % 2 ? glm::u8vec4(0, 0, 255, 255) : glm::u8vec4(255, 0, 0, 255));
  Fill([texture](UiDrawList& list) { list.AddQuad(UiDrawList::RectQuad({8, 8, 4, 4}, {1, 1, 1, 1}, texture)); });
  Frame();
  EXPECT_TRUE(Near(At(9, 9), {128, 0, 128, 255}, 12));
  EXPECT_TRUE(Near(At(10, 10), {128, 0, 128, 255}, 12));
}

TEST_F(UiRenderTest, TextDrawsGlyphPixelsInsideItsRect) {
  if (!Font::Default()) GTEST_SKIP() << "no font";
  MakeCamera();
  Fill([](UiDrawList& list) {
    UiText text;
    text.text = "HHH";
    text.pixelSize = 30;
    text.color = {1, 1, 1, 1};
    text.rectMin = {0, 100};
    text.rectSize = {90, 40};
    text.alignment = TextAnchor::MiddleCenter;
    list.AddText(text);
  });
  Frame();
  SavePng("ui_text");
  int lit = 0, outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool bright = At(x, y).r > 128;
      if (bright && y >= 100 && y < 140) ++lit;
      if (bright && (y < 98 || y > 142)) ++outside;
    }
  EXPECT_GT(lit, 60);
  EXPECT_EQ(outside, 0);
}

// The glyph cache grows when a frame needs more glyphs than it holds: text drawn before the growth and
// after it looks the same as text drawn with room to spare.
TEST_F(UiRenderTest, TextLooksTheSameAfterTheGlyphCacheGrows) {
  if (!Font::Default()) GTEST_SKIP() << "no font";
  MakeCamera();
  auto label = [](const std::string& chars, glm::vec2 at) {
    UiText text;
    text.text = chars;
    text.pixelSize = 40;
    text.color = {1, 1, 1, 1};
    text.rectMin = at;
    text.rectSize = {45, 50};
    text.alignment = TextAnchor::MiddleCenter;
    return text;
  };
  std::string many;
  for (char c = '!'; c <= '~'; ++c) many += c;
  bool crowded = false;
  Fill([&](UiDrawList& list) {
    list.AddText(label("H", {0, 100}));
    if (!crowded) return;
    UiText all = label(many, {0, -4000});  // off screen: its glyphs still go through the cache
    all.rectSize = {5000, 50};
    list.AddText(all);
    list.AddText(label("H", {45, 100}));
  });
  auto litIn = [&](int x0) {
    int lit = 0;
    for (int y = 100; y < 150; ++y)
      for (int x = x0; x < x0 + 45; ++x) lit += At(x, y).r > 128;
    return lit;
  };
  Frame();
  int alone = litIn(0);
  ASSERT_GT(alone, 100);
  crowded = true;
  Frame();
  SavePng("ui_text_atlas_growth");
  EXPECT_NEAR(litIn(0), alone, alone / 10) << "drawn before the cache grew";
  EXPECT_NEAR(litIn(45), alone, alone / 10) << "drawn after it grew";
}

// A full-screen opaque quad hides the scene and what is under it, so those are not drawn; anything that
// lets the scene show through (transparent texels, a rotated quad, a clip) must not count as covering.
TEST_F(UiRenderTest, ScreenCoveringQuadHidesTheSceneOnlyWhereItReallyCovers) {
  auto holed = std::make_shared<Texture>(2, 1);
  holed->SetPixel(0, 0, {0, 255, 0, 255});
  holed->SetPixel(1, 0, {0, 255, 0, 0});
  holed->filterMode = FilterMode::Point;
  const glm::ivec4 scene{0, 0, 255, 255}, white{255, 255, 255, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255};
  struct Case {
    const char* name;
    std::function<void(UiDrawList&)> fill;
    glm::ivec2 a, b;  // two pixels and what they show
    glm::ivec4 atA, atB;
  };
  const Case cases[] = {
      {"opaque, with items above it and a canvas below",
       [](UiDrawList& list) {
         list.BeginCanvas(-1);
         list.AddQuad(UiDrawList::RectQuad({0, 0, 20, 20}, {1, 0, 0, 1}));
         list.BeginCanvas(0);
         list.AddQuad(UiDrawList::RectQuad({0, 0, 90, 160}, {1, 1, 1, 1}));
         list.AddQuad(UiDrawList::RectQuad({60, 60, 20, 20}, {1, 0, 0, 1}));
       },
       {10, 10}, {70, 70}, white, red},
      {"texture with transparent texels",
       [holed](UiDrawList& list) { list.AddQuad(UiDrawList::RectQuad({0, 0, 90, 160}, {1, 1, 1, 1}, holed)); },
       {20, 80}, {70, 80}, green, scene},
      {"rotated: its box covers the screen, its corners leave gaps",
       [](UiDrawList& list) {
         UiQuad q = UiDrawList::RectQuad({0, 0, 1, 1}, {1, 1, 1, 1});
         q.corners[0] = {45, -40};
         q.corners[1] = {-55, 80};
         q.corners[2] = {45, 200};
         q.corners[3] = {145, 80};
         list.AddQuad(q);
       },
       {45, 80}, {1, 1}, white, scene},
      {"inside a clip",
       [](UiDrawList& list) {
         list.PushClipRect({0, 0, 45, 160});
         list.AddQuad(UiDrawList::RectQuad({0, 0, 90, 160}, {1, 1, 1, 1}));
         list.PopClipRect();
       },
       {20, 80}, {70, 80}, white, scene},
  };
  MakeCamera({0, 0, 1, 1});
  const Case* current = &cases[0];
  Fill([&current](UiDrawList& list) { current->fill(list); });
  for (const Case& c : cases) {
    current = &c;
    Frame();
    EXPECT_TRUE(Near(At(c.a.x, c.a.y), c.atA)) << c.name;
    EXPECT_TRUE(Near(At(c.b.x, c.b.y), c.atB)) << c.name;
  }
}

// At multisampled tiers the UI goes on the resolved scene: both must be in the picture.
TEST_F(UiRenderTest, UiBlendsOverAMultisampledScene) {
  std::string error;
  ASSERT_TRUE(rs().StartWindow(Options(4), error)) << error;
  MakeCamera({0, 0, 1, 1});
  MakeBox({0, 0, 0}, {0, 1, 0, 1}, {2, 2, 2});
  Fill([](UiDrawList& list) { list.AddQuad(UiDrawList::RectQuad({0, 0, 90, 80}, {1, 0, 0, 0.5f})); });
  Frame();
  EXPECT_NE(rs().tierDescription().find("msaa 4"), std::string::npos) << rs().tierDescription();
  EXPECT_TRUE(Near(At(45, 75), {128, 127, 0, 255}, 10));  // box under the quad
  EXPECT_TRUE(Near(At(45, 85), {0, 255, 0, 255}));        // box alone
  EXPECT_TRUE(Near(At(5, 5), {128, 0, 127, 255}, 10));    // background under the quad
}

}  // namespace
}  // namespace engine::testing
