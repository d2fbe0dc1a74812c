// The GL backend's cache of compiled programs: a later start loads what an earlier one compiled and draws
// the same picture; damaged or foreign files are compiled again and replaced.
#include <filesystem>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "engine/platform/Quality.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/render/gl/GLProgramCache.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// Sets a file's access and modification times that many hours back.
void Age(const fs::path& file, double accessedHoursAgo, double writtenHoursAgo) {
  time_t now = std::time(nullptr);
  const timespec times[2] = {{now - time_t(accessedHoursAgo * 3600), 0}, {now - time_t(writtenHoursAgo * 3600), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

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

  // Every file a start loads is marked used: months later, pruning keeps them all.
  for (const auto& [file, _] : stored) Age(file, 24 * 90, 24 * 90);
  ASSERT_TRUE(Draw(true, later));
  gl::ProgramCache::Prune(folder);
  EXPECT_EQ(Files().size(), stored.size()) << "pruning removed a program the last start loaded";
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

// An older version's programs (not loaded for months) and a writer's leftovers go; the rest stays.
TEST(ProgramCachePruneTest, RemovesLongUnusedProgramsAndLeftoversOnly) {
  std::string folder = platform::MakeTemporaryFolder("tovrik-program-prune");
  ASSERT_FALSE(folder.empty());
  struct Case {
    const char* name;
    double accessedHoursAgo, writtenHoursAgo;
    bool kept;
  } cases[] = {
      {"0123456789abcdef.bin", 24 * 61, 24 * 61, false},  // unused past the limit
      {"00000000000000aa.bin", 24 * 59, 24 * 59, true},   // unused, not yet past it
      {"fedcba9876543210.bin", 2, 24 * 400, true},        // written long ago, loaded lately
      {"0123456789abcdef.bin.4242.tmp", 2, 2, false},     // a stopped writer's
      {"0123456789abcdef.bin.4243.tmp", 0, 0, true},      // a writer's at work
      {"notes.txt", 24 * 400, 24 * 400, true},            // not the cache's
      {"abc.bin", 24 * 400, 24 * 400, true},              // not a name the cache gives
  };
  for (const Case& c : cases) {
    std::ofstream(fs::path(folder) / c.name) << "x";
    Age(fs::path(folder) / c.name, c.accessedHoursAgo, c.writtenHoursAgo);
  }
  gl::ProgramCache::Prune(folder);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::path(folder) / c.name), c.kept) << c.name;
  gl::ProgramCache::Prune(folder + "/missing");  // no folder yet: nothing to do
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace engine::testing
