// The GL backend's cache of compiled programs: a later start loads what an earlier one compiled and draws
// the same picture; damaged or foreign files are compiled again and replaced.
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/platform/Quality.h"
#include "engine/platform/TemporaryFolder.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

class ProgramCacheTest : public RenderFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    folder = platform::MakeTemporaryFolder("tovrik-program-cache");
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override {
    RenderFixture::TearDown();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // One start drawing a lit scene with shadows, a texture and a blended mesh (every kind of program a level
  // uses), with the cache in `folder` or none; false when no GL context can be made.
  bool Draw(bool cached, std::vector<uint8_t>& out) {
    engine = std::make_unique<Engine>();
    WindowOptions options = Options(4);
    options.separateShaderStages = GetParam();
    if (cached) options.cacheFolder = folder;
    std::string error;
    if (!rs().StartWindow(options, error)) return false;
    engine->Service<platform::Quality>().SetLevel(3);
    Camera* camera = MakeCamera({0.2f, 0.3f, 0.9f, 1}, false);
    camera->node()->SetPosition({0, 6, -10});
    camera->node()->SetEulerAngles({30, 0, 0});
    Node::Create("Sun")->AddComponent<Light>()->node()->SetEulerAngles({50, 30, 0});
    auto lit = [&](MeshRenderer* r) { r->material->shader = "Lit"; return r; };
    lit(MakeBox({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {12, 0.2f, 12}));
    lit(MakeBox({-2, 1.5f, 0}, {1, 0, 0, 1}, {1.5f, 1.5f, 1.5f}));
    auto checker = std::make_shared<Texture>(2, 2);
    checker->SetPixel(0, 0, {40, 200, 40, 255});
    checker->SetPixel(1, 1, {40, 200, 40, 255});
    lit(MakeBox({2, 1, 0}, {1, 1, 1, 1}, {2, 2, 2}))->material->texture = checker;
    lit(MakeBox({0, 1, -3}, {0.2f, 0.4f, 1, 0.5f}, {4, 2, 0.2f}));
    Frame();
    out = pixels;
    engine.reset();
    return true;
  }

  // The cache's files and when each was last written.
  std::map<std::string, fs::file_time_type> Files() const {
    std::map<std::string, fs::file_time_type> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.is_regular_file()) files[entry.path().string()] = entry.last_write_time();
    return files;
  }

  std::string folder;
};

TEST_P(ProgramCacheTest, ALaterStartLoadsEveryProgramAndDrawsTheSamePicture) {
  std::vector<uint8_t> uncached, first, later;
  if (!Draw(false, uncached)) GTEST_SKIP() << "no GL context";
  ASSERT_TRUE(Draw(true, first));
  auto stored = Files();
  if (stored.empty()) GTEST_SKIP() << "the driver has no program binary format";
  ASSERT_TRUE(Draw(true, later));
  EXPECT_EQ(Files(), stored) << "the later start compiled (and stored) a program again";
  EXPECT_EQ(first, uncached);
  EXPECT_EQ(later, uncached);
}

TEST_P(ProgramCacheTest, DamagedOrForeignFilesAreCompiledAgainAndReplaced) {
  std::vector<uint8_t> uncached, drawn;
  if (!Draw(false, uncached) || !Draw(true, drawn)) GTEST_SKIP() << "no GL context";
  auto stored = Files();
  if (stored.size() < 3) GTEST_SKIP() << "the driver has no program binary format";
  // One file cut short, one of garbage, one holding another file's program (as a name collision would).
  auto it = stored.begin();
  std::string cut = (it++)->first, garbage = (it++)->first, foreign = (it++)->first;
  fs::copy_file(cut, foreign, fs::copy_options::overwrite_existing);
  fs::resize_file(cut, fs::file_size(cut) / 2);
  std::ofstream(garbage, std::ios::binary | std::ios::trunc) << "not a program";
  auto damaged = Files();

  ASSERT_TRUE(Draw(true, drawn));
  EXPECT_EQ(drawn, uncached);
  auto replaced = Files();
  for (const std::string& file : {cut, garbage, foreign}) EXPECT_NE(replaced[file], damaged[file]) << file;
  ASSERT_TRUE(Draw(true, drawn));
  EXPECT_EQ(Files(), replaced) << "the replaced files did not load";
}

INSTANTIATE_TEST_SUITE_P(SeparateStagesOrWholePrograms, ProgramCacheTest, ::testing::Bool());

}  // namespace
}  // namespace engine::testing
