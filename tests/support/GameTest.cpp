/*
 * Runs the default assets with a temporary data folder that outlives a restart of the engine and
 * is removed only after the last engine has gone.
 */
#include "tests/support/GameTest.h"

#include <cstdlib>
#include <filesystem>

#include "engine/scene/SceneManager.h"

namespace tests {

void GameTest::SetUp() {
  log = std::make_unique<LogCapture>();
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-game-XXXXXX").string();
  dataDir = mkdtemp(pattern.data());
  engine::EngineOptions options;
  options.dataDir = dataDir;
  engine = std::make_unique<engine::Engine>(std::move(options));
  ASSERT_TRUE(engine->scenes().LoadSceneNow("SampleScene"));
  Frames(3);
}

void GameTest::TearDown() {
  EngineTest::TearDown();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

void GameTest::RestartEngine() {
  // Ends the old engine before the new one opens the same data folder; assigning over the pointer
  // would let the two overlap.
  engine.reset();
  engine::EngineOptions options;
  options.dataDir = dataDir;
  engine = std::make_unique<engine::Engine>(std::move(options));
  ASSERT_TRUE(engine->scenes().LoadSceneNow("SampleScene"));
  Frames(3);
}

}  // namespace tests
