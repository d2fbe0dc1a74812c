// The shader warm-up of a window opened for a known quality level: on a software rasteriser the first
// frame must find the code of every draw it makes in the driver's shader cache. A draw that was not
// warmed makes the driver compile and store something new, which shows as a new file in the cache.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/platform/Quality.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/render/Font.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GLBackend.h"
#include "engine/render/gl/GLWarmUp.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

size_t FilesUnder(const fs::path& dir) {
  size_t count = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) ++count;
  return count;
}

// Points the driver's shader cache at an empty folder for the test's life.
class ShaderWarmUpTest : public RenderFixture {
 protected:
  void SetUp() override {
    _cache = platform::MakeTemporaryFolder("tovrik-shader-cache");
    if (const char* was = std::getenv("MESA_SHADER_CACHE_DIR")) _previous = was;
    setenv("MESA_SHADER_CACHE_DIR", _cache.c_str(), 1);
  }
  void TearDown() override {
    engine.reset();
    if (_previous) setenv("MESA_SHADER_CACHE_DIR", _previous->c_str(), 1);
    else unsetenv("MESA_SHADER_CACHE_DIR");
    fs::remove_all(_cache);
  }

  // A fresh engine with a hidden window; qualityLevel as the window is told it (-1: not told), keeping
  // compiled programs in `programs` ("": not kept).
  bool Open(int windowQualityLevel, int level, const std::string& programs = "") {
    engine = std::make_unique<Engine>();
    WindowOptions options = Options(4);
    options.qualityLevel = windowQualityLevel;
    options.cacheFolder = programs;
    std::string error;
    if (!rs().StartWindow(options, error)) return false;
    engine->Service<platform::Quality>().SetLevel(level);
    return true;
  }

  // What a level's first frame holds: a gradient sky, lit meshes opaque and blended, textured or not and
  // taking shadows, particles, and UI quads plain, textured and with text.
  void FillScene() {
    Camera* camera = MakeCamera({0.2f, 0.3f, 0.9f, 1}, false);
    camera->backgroundTopColor = {0.9f, 0.4f, 0.1f, 1};
    camera->node()->SetPosition({0, 6, -10});
    camera->node()->SetEulerAngles({30, 0, 0});
    Node::Create("Sun")->AddComponent<Light>()->node()->SetEulerAngles({50, 30, 0});
    auto picture = std::make_shared<Texture>(8, 8);
    for (int i = 0; i < 64; ++i) picture->SetPixel(i % 8, i / 8, {uint8_t(i * 4), 200, 40, 255});
    for (glm::vec4 color : {glm::vec4(0.8f, 0.8f, 0.8f, 1), glm::vec4(0.2f, 0.4f, 1, 0.5f)})
      for (bool textured : {false, true}) {
        MeshRenderer* box = MakeBox({textured ? 2 : -2, color.a < 1 ? 2 : 0, 0}, color, {2, 2, 2});
        box->material->shader = "Lit";
        if (textured) box->material->texture = picture;
      }
    MakeBox({0, 3.5f, 2}, {1, 1, 0, 1});  // self-lit: no shadow lookups
    auto* sparks = Node::Create("Sparks")->AddComponent<ParticleSystem>();
    sparks->burst = 20;
    sparks->startLifetime = 10.0f;
    engine->AddPhaseCallback(FramePhase::Render, RenderSystem::UI_FILL_PRIORITY, [this, picture] {
      UiDrawList& list = rs().uiDrawList();
      list.BeginCanvas(0);
      list.AddQuad(UiDrawList::RectQuad({0, 0, 20, 20}, {1, 0, 0, 0.5f}));
      list.AddQuad(UiDrawList::RectQuad({30, 0, 20, 20}, {1, 1, 1, 1}, picture));
      UiText text;
      text.text = "42";
      text.pixelSize = 20;
      text.color = {1, 1, 1, 1};
      text.rectMin = {0, 100};
      text.rectSize = {90, 40};
      list.AddText(text);
    });
  }

  fs::path _cache;
  std::optional<std::string> _previous;
};

// First a window told the level warms the cache and draws an empty frame (which compiles nothing); then
// a window that is not told draws the full frame: every draw it makes must find its code in the cache.
TEST_F(ShaderWarmUpTest, FirstFrameAfterTheWarmUpCompilesNothingNew) {
  if (!Font::Default()) GTEST_SKIP() << "no font";
  for (int level : {0, 2, 3}) {
    fs::remove_all(_cache);
    fs::create_directories(_cache);
    if (!Open(level, level)) GTEST_SKIP() << "no GL context";
    if (!rs().softwareRasteriser()) GTEST_SKIP() << "the warm-up is for software rasterisers";
    if (!gl::GLWarmUp::SafeBesideWindows()) GTEST_SKIP() << "the warm-up runs beside GLX windows only";
    Frame();
    engine.reset();  // the driver writes what its cache still queues
    size_t warmed = FilesUnder(_cache);
    if (warmed == 0) GTEST_SKIP() << "the driver keeps no shader cache here";

    ASSERT_TRUE(Open(-1, level));
    FillScene();
    Frame();
    SavePng("warm_up_level" + std::to_string(level));
    EXPECT_TRUE(Near(At(2, height - 2), {230, 102, 26, 255}, 12)) << "the sky's top at level " << level;
    engine.reset();
    EXPECT_EQ(FilesUnder(_cache), warmed) << "the first frame compiled code the warm-up missed at level " << level;
  }
}

// The warm-up links through the game's program cache: afterwards the game compiles no source for its first
// frame (compiling would make its context build the driver's GLSL library as well), the shadow casters'
// program included. The second window is not told the level, so it runs no warm-up of its own.
TEST_F(ShaderWarmUpTest, TheWarmUpKeepsTheFirstFramesProgramsForTheGame) {
  if (!Font::Default()) GTEST_SKIP() << "no font";
  for (int level : {0, 3}) {
    fs::remove_all(_cache);
    fs::create_directories(_cache);
    std::string programs = (_cache / "programs").string();
    if (!Open(level, level, programs)) GTEST_SKIP() << "no GL context";
    if (!rs().softwareRasteriser()) GTEST_SKIP() << "the warm-up is for software rasterisers";
    if (!gl::GLWarmUp::SafeBesideWindows()) GTEST_SKIP() << "the warm-up runs beside GLX windows only";
    Frame();
    engine.reset();

    int compiled = gl::ShadersCompiled();
    ASSERT_TRUE(Open(-1, level, programs));
    FillScene();
    Frame();
    EXPECT_TRUE(Near(At(2, height - 2), {230, 102, 26, 255}, 12)) << "the sky's top at level " << level;
    EXPECT_EQ(gl::ShadersCompiled(), compiled) << "the game compiled sources at level " << level;
    engine.reset();
  }
}

// The mark names the driver it was made with: a later start whose driver differs (the system's was
// updated, its cache holds nothing for the new one) warms up again and marks the cache anew.
TEST_F(ShaderWarmUpTest, AMarkOfAnotherDriverIsNotTaken) {
  auto mark = [this]() -> std::optional<fs::path> {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(_cache, ec))
      if (entry.path().filename().string().starts_with("tovrik-warm-")) return entry.path();
    return std::nullopt;
  };
  auto said = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  fs::create_directories(_cache);
  if (!Open(0, 0)) GTEST_SKIP() << "no GL context";
  if (!rs().softwareRasteriser()) GTEST_SKIP() << "the warm-up is for software rasterisers";
  if (!gl::GLWarmUp::SafeBesideWindows()) GTEST_SKIP() << "the warm-up runs beside GLX windows only";
  Frame();
  engine.reset();
  auto first = mark();
  if (!first) GTEST_SKIP() << "the driver keeps no shader cache here";
  std::string driver = said(*first);
  EXPECT_NE(driver.find(" / "), std::string::npos) << "the mark names no driver: " << driver;

  std::ofstream(*first, std::ios::trunc) << "another driver / 1.0";
  ASSERT_TRUE(Open(0, 0));
  Frame();
  engine.reset();
  ASSERT_TRUE(mark());
  EXPECT_EQ(said(*mark()), driver) << "the start took another driver's mark";
}

}  // namespace
}  // namespace engine::testing
