/*
 * Builds a temporary assets folder from shipped and test content, and runs an engine over it. The
 * fixture makes the assets and data folders first, then starts the engine on both and loads the
 * scene; a restart replaces only the engine, so saved data carries over. Teardown goes the other
 * way round, engine first, because the engine works in those folders.
 */
#include "tests/support/FrameworkTest.h"

#include <filesystem>

#include "engine/assets/TypeRegistry.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/scene/SceneManager.h"

ENGINE_REGISTER_COMPONENT(tests::FrameworkRoot, "FrameworkRoot");

namespace tests {

namespace fs = std::filesystem;

FrameworkAssets::FrameworkAssets(const std::vector<std::string>& shippedScenes)
    : _dir(engine::platform::MakeTemporaryFolder("tovrik-framework")) {
  const fs::path shipped(TOVRIK_ASSETS_DIR);
  const fs::path own(TOVRIK_FRAMEWORK_CONTENT_DIR);
  const fs::path dir(_dir);
  fs::copy_file(shipped / "ProjectSettings.json", dir / "ProjectSettings.json");
  // Without an overwrite option this copy throws on a file that already exists, so the test
  // content must not bring its own ProjectSettings.json.
  fs::copy(own, dir, fs::copy_options::recursive);
  // The shipped resources beside the framework's own: linked, not copied.
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "Resources"))
    if (!fs::exists(dir / "Resources" / entry.path().filename()))
      fs::create_symlink(entry.path(), dir / "Resources" / entry.path().filename());
  for (const std::string& name : shippedScenes)
    fs::copy_file(shipped / "Scenes" / (name + ".json"), dir / "Scenes" / (name + ".json"),
                  fs::copy_options::overwrite_existing);
}

FrameworkAssets::~FrameworkAssets() {
  std::error_code ec;
  // Removes the resource links themselves, not the shipped files they point to; the error code
  // keeps a failed removal from throwing out of the destructor.
  fs::remove_all(_dir, ec);
}

void FrameworkTest::SetUp() {
  log = std::make_unique<LogCapture>();
  _assets = std::make_unique<FrameworkAssets>();
  dataDir = engine::platform::MakeTemporaryFolder("tovrik-framework-data");
  StartEngine();
}

void FrameworkTest::StartEngine() {
  engine::EngineOptions options;
  options.assetsDir = _assets->dir();
  options.dataDir = dataDir;
  engine = std::make_unique<engine::Engine>(std::move(options));
  ASSERT_TRUE(engine->scenes().LoadSceneNow("SampleScene"));
  Frames(3);
}

void FrameworkTest::RestartEngine() {
  // Without this reset the new engine would be constructed while the old one still lives.
  engine.reset();
  StartEngine();
}

void FrameworkTest::TearDown() {
  EngineTest::TearDown();
  _assets.reset();
  std::error_code ec;
  fs::remove_all(dataDir, ec);
}

}  // namespace tests
