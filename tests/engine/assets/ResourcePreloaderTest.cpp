// What a scene preloads is in the resource cache before play: templates, what they name, whole folders.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Asset.h"
#include "engine/assets/ResourcePreloader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

class ResourcePreloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrik-preload-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(dir + "/Resources/T");
    fs::create_directories(dir + "/Resources/Sounds");
    fs::copy_file(std::string(TOVRIK_SOURCE_DIR) + "/assets/ProjectSettings.json", dir + "/ProjectSettings.json");
    engine::Log::SetConsoleEnabled(false);
  }
  void TearDown() override {
    engine.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& path, const std::string& text) { std::ofstream(dir + "/Resources/" + path) << text; }
  void Start() {
    engine::EngineOptions options;
    options.assetsDir = dir;
    engine = std::make_unique<engine::Engine>(std::move(options));
  }
  std::string dir;
  std::unique_ptr<engine::Engine> engine;
};

TEST_F(ResourcePreloaderTest, TemplatesBringWhatTheyNameAndFoldersBringAllInside) {
  // A names a note and B; B names A back (no endless walk).
  Write("T/A.json", R"({"type":"Prefab","root":{"name":"A","components":[{"type":"Probe","icon":"T/Note","next":"T/B"}]}})");
  Write("T/B.json", R"({"type":"Prefab","root":{"name":"B","components":[{"type":"Probe","back":"T/A","text":"not a path"}]}})");
  Write("T/Note.txt", "hello");
  Write("Sounds/One.txt", "1");
  Write("Sounds/Two.txt", "2");
  Start();
  EXPECT_EQ(engine::ResourcePreloader::Preload("T/A"), 3u);
  EXPECT_EQ(engine::ResourcePreloader::Preload("Sounds"), 2u);
  EXPECT_EQ(engine::ResourcePreloader::Preload("Nowhere/At/All"), 0u);  // logged, skipped
  // From the cache from now on: the files can go.
  fs::remove_all(dir + "/Resources");
  auto& resources = engine->resources();
  EXPECT_TRUE(resources.LoadAsset("T/Note"));
  EXPECT_TRUE(resources.LoadAsset("T/B"));
  EXPECT_TRUE(resources.LoadAsset("Sounds/Two"));
}

}  // namespace
