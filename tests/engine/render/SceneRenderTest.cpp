// Offscreen rendering of small scenes, checked at a few pixels.
#include <cstdlib>

#include "engine/platform/Quality.h"
#include "engine/render/RenderTier.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {

namespace {

TEST_F(RenderFixture, RedBoxDrawsRedWhereItStandsAndBackgroundElsewhere) {
  MakeCamera({0, 0, 1, 1});
  MakeBox({0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
  Frame();
  SavePng("red_box");
  EXPECT_TRUE(Near(AtCenter(), {255, 0, 0, 255}));
  // The orthographic view is 10 m tall over 160 px: the 2 m box spans 32 px around the centre.
  EXPECT_TRUE(Near(At(width / 2, height / 2 + 12), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(width / 2, height / 2 + 20), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(At(2, 2), {0, 0, 255, 255}));
}

TEST_F(RenderFixture, BoxToTheRightAppearsOnTheRightAndNearerBoxHidesFarther) {
  MakeCamera();
  MakeBox({2, 0, 0}, {0, 1, 0, 1});
  MakeBox({0, 0, -1}, {1, 1, 0, 1}, {1, 1, 1});  // nearer to the camera, drawn first
  MakeBox({0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
  Frame();
  SavePng("depth");
  EXPECT_TRUE(Near(At(width / 2 + 32, height / 2), {0, 255, 0, 255}));   // x = 2 m at 16 px per metre
  EXPECT_TRUE(Near(AtCenter(), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(At(width / 2, height / 2 + 12), {255, 0, 0, 255}));
}

TEST_F(RenderFixture, LitFaceTowardTheLightIsBrighterThanFaceAway) {
  MakeCamera({0, 0, 0, 1}, false);
  Node* lightNode = Node::Create("Sun");
  lightNode->SetEulerAngles({0, 0, 0});  // shines along +z, straight into the faces the camera sees
  lightNode->AddComponent<Light>()->shadows = LightShadows::None;
  auto* lit = MakeBox({-1.5f, 0, 0}, {0.8f, 0.8f, 0.8f, 1});
  lit->material->shader = "Lit";
  Frame();
  SavePng("lit_facing");
  glm::ivec4 facing = At(width / 2 - 21, height / 2);
  lightNode->SetEulerAngles({0, 180, 0});  // now from behind
  Frame();
  SavePng("lit_away");
  glm::ivec4 away = At(width / 2 - 21, height / 2);
  EXPECT_GT(facing.r, away.r + 60);
  EXPECT_GT(away.r, 40);  // ambient keeps the dark side readable
}

// What a frame draws is gathered again after every change between frames.
TEST_F(RenderFixture, AFrameWithNothingChangedKeepsThePictureInsteadOfDrawingIt) {
  MakeCamera({0, 0, 1, 1});
  auto* box = MakeBox({0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
  Frame();
  EXPECT_TRUE(rs().lastFrameRedrawn());
  std::vector<uint8_t> first = pixels;
  Frame();
  EXPECT_FALSE(rs().lastFrameRedrawn());
  EXPECT_EQ(pixels, first) << "the kept picture is still read back";
  box->node()->SetPosition({3, 0, 0});
  Frame();
  EXPECT_TRUE(rs().lastFrameRedrawn());
  EXPECT_TRUE(Near(AtCenter(), {0, 0, 255, 255}));
}

TEST_F(RenderFixture, DisabledRendererAndInactiveNodeDrawNothing) {
  MakeCamera({0, 0, 0, 1});
  auto* a = MakeBox({0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2});
  auto* b = MakeBox({2, 0, 0}, {1, 1, 1, 1});
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {255, 255, 255, 255}));
  a->SetEnabled(false);
  b->node()->SetActive(false);
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(At(width / 2 + 32, height / 2), {0, 0, 0, 255}));
  a->SetEnabled(true);
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {255, 255, 255, 255}));
  DestroyImmediate(a);
  MakeBox({2, 0, 0}, {1, 1, 1, 1});  // a new one where b stands
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(At(width / 2 + 32, height / 2), {255, 255, 255, 255}));
}

TEST_F(RenderFixture, TransparentMaterialBlendsOverWhatIsBehind) {
  MakeCamera({0, 0, 0, 1});
  MakeBox({0, 0, 1}, {0, 0, 1, 1}, {4, 4, 1});
  MakeBox({0, 0, 0}, {1, 0, 0, 0.5f}, {2, 2, 0.1f});
  Frame();
  EXPECT_TRUE(Near(AtCenter(), {128, 0, 127, 255}, 10));
}

TEST_F(RenderFixture, TwoColourBackgroundFillsOnlyWhatNoMeshCoversAndBlendedMeshesGoOverIt) {
  Camera* camera = MakeCamera({0, 0, 1, 1});
  camera->backgroundTopColor = {1, 0, 0, 1};
  MakeBox({0, 0, 0}, {0, 1, 0, 1}, {2, 2, 2});
  MakeBox({-2, 0, 0}, {1, 1, 1, 0.5f});  // half-transparent white, 32 px left of the centre
  Frame();
  SavePng("two_colour_background");
  struct Case {
    int x, y;
    glm::ivec4 colour;
    const char* what;
  } cases[] = {
      {2, 0, {0, 0, 255, 255}, "bottom row: the bottom colour"},
      {2, H - 1, {255, 0, 0, 255}, "top row: the top colour"},
      {2, H / 2, {128, 0, 127, 255}, "halfway up: half of each"},
      {W / 2, H / 2, {0, 255, 0, 255}, "the opaque box stays in front"},
      {W / 2 - 32, H / 2, {191, 128, 191, 255}, "the blended box over the background's middle"},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(At(c.x, c.y), c.colour)) << c.what;
}

TEST_F(RenderFixture, ScreenshotIsWrittenAsPng) {
  // Read back in bands of rows: boxes across the bands' seams, a height that is no multiple of a band.
  MakeCamera({0, 1, 0, 1});
  MakeBox({-1, 3, 0}, {1, 0, 0, 1}, {2, 3, 1});
  MakeBox({1, -1, 0}, {0, 0, 1, 1}, {1, 5, 1});
  Frame();
  std::string file = ::testing::TempDir() + "/shot.png";
  ASSERT_TRUE(rs().SaveScreenshot(file));
  std::string error;
  auto texture = Texture::FromFile(file, error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->width(), W);
  EXPECT_EQ(texture->height(), H);
  auto p = texture->GetPixel(3, 3);
  EXPECT_TRUE(Near({p.r, p.g, p.b, p.a}, {0, 255, 0, 255}));
  EXPECT_TRUE(texture->pixels() == pixels);  // the frame as read whole, both bottom row first
}

TEST_F(RenderFixture, FrameListenerGetsEveryDrawnFrame) {
  MakeCamera({1, 1, 1, 1});
  int calls = 0;
  int w = 0;
  int id = rs().AddFrameListener([&](const FrameImage& image) {
    ++calls;
    w = image.width;
  });
  engine->RunFrames(3);
  rs().RemoveFrameListener(id);
  engine->RunFrames(1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(w, W);
  // A listener that wants only some frames gets only those.
  int wanted = 0, got = 0;
  rs().AddFrameListener([&](const FrameImage&) { ++got; }, [&] { return ++wanted % 2 == 0; });
  engine->RunFrames(4);
  EXPECT_EQ(got, 2);
}

// A listener that names a size gets the frame filtered down to it on the GPU, rows bottom up like the
// full frame; one that names none still gets the frame as drawn in the same frame.
TEST_F(RenderFixture, FrameListenerGetsTheSizeItAsksFor) {
  MakeCamera({0, 0, 1, 1});
  MakeBox({0, 3, 0}, {1, 0, 0, 1}, {10, 4, 1});  // the top of the picture red, the bottom blue
  struct Seen {
    int width = 0, height = 0;
    glm::ivec4 top{0}, bottom{0};
  };
  auto record = [](Seen& seen) {
    return [&seen](const FrameImage& image) {
      seen.width = image.width;
      seen.height = image.height;
      auto at = [&](int y) {
        const uint8_t* p = &(*image.rgba)[(size_t(y) * image.width + image.width / 2) * 4];
        return glm::ivec4(p[0], p[1], p[2], p[3]);
      };
      seen.top = at(image.height - 1);
      seen.bottom = at(0);
    };
  };
  Seen full, third, tiny;
  rs().AddFrameListener(record(full));
  rs().AddFrameListener(record(third), {}, [](int w, int h) { return glm::ivec2(w / 3, h / 3); });
  rs().AddFrameListener(record(tiny), {}, [](int, int) { return glm::ivec2(9, 16); });
  engine->RunFrames(1);
  for (const Seen* seen : {&full, &third, &tiny}) {
    EXPECT_TRUE(Near(seen->top, {255, 0, 0, 255})) << seen->width;
    EXPECT_TRUE(Near(seen->bottom, {0, 0, 255, 255})) << seen->width;
  }
  EXPECT_EQ(glm::ivec2(full.width, full.height), glm::ivec2(W, H));
  EXPECT_EQ(glm::ivec2(third.width, third.height), glm::ivec2(W / 3, H / 3));
  EXPECT_EQ(glm::ivec2(tiny.width, tiny.height), glm::ivec2(9, 16));
}

// Filtered far down, thin detail is averaged in, not dropped or kept whole by where a sample happens to land.
TEST_F(RenderFixture, FrameFilteredDownAveragesThinDetail) {
  MakeCamera({0, 0, 1, 1});
  // Red stripes a third of the picture wide in total: 2 pixels of every 6 (16 pixels to a unit).
  for (int i = 0; i < W / 6; ++i) MakeBox({-5.0f * W / H + (i * 6 + 1) / 16.0f, 0, 0}, {1, 0, 0, 1}, {2 / 16.0f, 20, 1});
  glm::ivec4 seen{0};
  rs().AddFrameListener([&](const FrameImage& image) {
    const uint8_t* p = &(*image.rgba)[(size_t(image.height / 2) * image.width + image.width / 2) * 4];
    seen = {p[0], p[1], p[2], p[3]};
  }, {}, [](int, int) { return glm::ivec2(9, 16); });
  engine->RunFrames(1);
  EXPECT_TRUE(Near(seen, {85, 0, 170, 255}, 20));
}

}  // namespace
}  // namespace engine::testing

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine::testing {
namespace {

TEST_F(RenderFixture, LinesAndParticlesDrawInTheirColours) {
  MakeCamera({0, 0, 0, 1});
  auto* line = Node::Create("Rope")->AddComponent<LineRenderer>();
  line->positions = {{-3, 2, 0}, {3, 2, 0}};
  line->SetWidth(0.5f);
  line->SetColor({1, 0, 0, 1});
  Node* emitter = Node::Create("Blood");
  emitter->SetPosition({0, -2, 0});
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->burst = 200;
  ps->startSpeed = 0.0f;
  ps->gravityModifier = 0.0f;
  ps->shapeRadius = 0.0f;
  ps->startSize = ps->endSize = 1.0f;
  ps->startColor = ps->endColor = {0, 1, 0, 1};
  ps->startLifetime = 10.0f;
  Frame();
  SavePng("lines_particles");
  EXPECT_TRUE(Near(At(width / 2, height / 2 + 32), {255, 0, 0, 255}, 12));  // y = 2 m at 16 px per metre
  EXPECT_TRUE(Near(At(width / 2, height / 2 - 32), {0, 255, 0, 255}, 12));
  EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 0, 0, 255}));
  line->loop = true;  // two points do not make a loop; nothing breaks
  line->positions.clear();
  Frame();
}

// Draws one small lit scene with or without the lit programs' shared vertex stage.
class SharedVertexStageTest : public RenderFixture {
 protected:
  void SetUp() override {}
  // False when no GL context can be made.
  bool Draw(bool separateStages, int qualityLevel, std::vector<uint8_t>& out) {
    engine = std::make_unique<Engine>();
    WindowOptions options = Options(4);
    options.separateShaderStages = separateStages;
    std::string error;
    if (!rs().StartWindow(options, error)) return false;
    engine->Service<platform::Quality>().SetLevel(qualityLevel);
    Camera* camera = MakeCamera({0.2f, 0.3f, 0.9f, 1}, false);
    camera->backgroundTopColor = {0.9f, 0.4f, 0.1f, 1};
    camera->node()->SetPosition({0, 6, -10});
    camera->node()->SetEulerAngles({30, 0, 0});
    Node* sun = Node::Create("Sun");
    sun->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
    auto lit = [&](MeshRenderer* r) { r->material->shader = "Lit"; return r; };
    lit(MakeBox({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {12, 0.2f, 12}));  // the floor takes shadows
    lit(MakeBox({-2, 1.5f, 0}, {1, 0, 0, 1}, {1.5f, 1.5f, 1.5f}))->node()->SetEulerAngles({0, 30, 0});
    auto checker = std::make_shared<Texture>(4, 4);
    for (int i = 0; i < 16; ++i) checker->SetPixel(i % 4, i / 4, (i + i / 4) % 2 ? glm::u8vec4{40, 200, 40, 255} : glm::u8vec4{255});
    MeshRenderer* textured = lit(MakeBox({2, 1, 0}, {1, 1, 1, 1}, {2, 2, 2}));
    textured->material->texture = checker;
    lit(MakeBox({0, 1, -3}, {0.2f, 0.4f, 1, 0.5f}, {4, 2, 0.2f}));  // blended, in front
    MakeBox({0, 3.5f, 2}, {1, 1, 0, 1});                               // self-lit
    Frame();
    SavePng(std::string(separateStages ? "shared" : "whole") + "_vertex_stage_level" + std::to_string(qualityLevel));
    out = pixels;
    engine.reset();
    return true;
  }
};

// Where the driver has separate stages the lit programs share one vertex stage (uniforms go to each
// stage); at every quality level the picture is the one the whole linked programs draw.
TEST_F(SharedVertexStageTest, DrawsTheSamePixelsAsWholePrograms) {
  for (int level = 0; level < platform::Quality::levelCount(); ++level) {
    std::vector<uint8_t> shared, whole;
    if (!Draw(true, level, shared) || !Draw(false, level, whole)) GTEST_SKIP() << "no GL context";
    ASSERT_EQ(shared.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < shared.size(); ++i) differing += shared[i] != whole[i];
    EXPECT_EQ(differing, 0u) << "at quality level " << level;
  }
}

// A box above a lit floor, seen from above with the light at a slant.
class ShadowTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    Camera* camera = MakeCamera({0, 0, 0, 1});
    camera->node()->SetPosition({0, 10, 0});
    camera->node()->SetEulerAngles({90, 0, 0});
    sun = Node::Create("Sun");
    sun->SetEulerAngles({60, 0, 0});
    sun->AddComponent<Light>()->shadowStrength = 0.6f;
    floor = MakeBox({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {20, 0.2f, 20});
    floor->material->shader = "Lit";
    box = MakeBox({0, 3, 0}, {1, 0, 0, 1}, {1.5f, 1.5f, 1.5f});
  }
  bool IsFloor(glm::ivec4 p) const { return std::abs(p.r - p.g) <= 10; }  // grey; the box is red
  // Spread of the floor's brightness, and where it is darkest.
  int FloorSpread(glm::ivec2* darkestAt = nullptr) const {
    int darkest = 255, brightest = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        glm::ivec4 p = At(x, y);
        if (!IsFloor(p)) continue;
        if (p.g < darkest && darkestAt) *darkestAt = {x, y};
        darkest = std::min(darkest, p.g);
        brightest = std::max(brightest, p.g);
      }
    return brightest - darkest;
  }
  Node* sun = nullptr;
  MeshRenderer* floor = nullptr;
  MeshRenderer* box = nullptr;
};

// Its shadow darkens part of the floor at every level with a shadow map, and nowhere at the levels without
// one or on a floor that receives none.
TEST_F(ShadowTest, FallsOnTheFloorAtEveryLevelWithAShadowMap) {
  auto floorSpread = [&] { return FloorSpread(); };
  auto& quality = engine->Service<platform::Quality>();
  for (int level = 0; level < platform::Quality::levelCount(); ++level) {
    quality.SetLevel(level);
    floor->receiveShadows = true;
    Frame();
    SavePng("shadow_level" + std::to_string(level));
    if (RenderTier::ForLevel(level, 4, 2048).shadowMapSize == 0) EXPECT_LT(floorSpread(), 6) << rs().tierDescription();
    else EXPECT_GT(floorSpread(), 25) << rs().tierDescription();
    floor->receiveShadows = false;
    Frame();
    EXPECT_LT(floorSpread(), 6) << "no shadows received at " << rs().tierDescription();
  }
}

// The shadow map is kept while nothing moves; a moved caster or a turned light draws it again.
TEST_F(ShadowTest, FollowsAMovedCasterAndATurnedLight) {
  glm::ivec2 shadowed{0};
  Frame();
  Frame();  // nothing moved: the same map
  ASSERT_GT(FloorSpread(&shadowed), 25);
  int dark = At(shadowed.x, shadowed.y).g;
  box->node()->SetPosition({3, 3, 0});
  Frame();
  EXPECT_GT(At(shadowed.x, shadowed.y).g, dark + 25) << "the old shadow is gone";
  EXPECT_GT(FloorSpread(), 25) << "the box still casts one";
  box->node()->SetPosition({0, 3, 0});
  Frame();
  EXPECT_TRUE(Near(At(shadowed.x, shadowed.y), {dark, dark, dark, 255}, 12)) << "back where it was";
  sun->SetEulerAngles({60, 90, 0});
  Frame();
  EXPECT_GT(At(shadowed.x, shadowed.y).g, dark + 25) << "the light turned away from that spot";
}

}  // namespace
}  // namespace engine::testing
