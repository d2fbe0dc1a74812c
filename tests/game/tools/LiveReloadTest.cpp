// Live reload: the game plays from a copy of the content folder; the test edits files there and checks
// that the level being played comes back with the change, and that a broken file shows its error and
// leaves the last good version playing.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/managers/GameManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/render/DesktopOverlay.h"
#include "game/SampleSceneManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "game/tools/LiveReload.h"
#include "packages/localization/Localization.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TovrikProcess.h"

namespace {

namespace fs = std::filesystem;
using ru::tovrik::game::tools::LiveReload;

class LiveReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = std::make_unique<tests::LogCapture>();
    assets = tests::CopyAssets(folder);
    engine::EngineOptions options;
    options.assetsDir = assets.string();
    options.dataDir = (folder.path / "data").string();
    engine = std::make_unique<engine::Engine>(std::move(options));
    ru::tovrik::game::tools::LevelRunner runner(*engine);
    std::string error;
    ASSERT_TRUE(runner.Boot(error)) << error;
    // Level 2 being played: a reload must keep the player on it.
    ru::tovrik::game::tools::LevelRunOptions run;
    run.levelIndex = 1;
    ASSERT_TRUE(runner.Begin(run));
    runner.Finish();
    reload = std::make_unique<LiveReload>(*engine, 0.25);
  }
  void TearDown() override {
    reload.reset();
    engine.reset();
  }

  engine::Node* Level() {
    auto* controller = ru::tovrik::core::GameManager::instance->GetManager<ru::tovrik::game::SampleSceneManager>();
    return controller->level();
  }
  bool LevelHas(const std::string& name) {
    return Level() && ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(Level(), name) != nullptr;
  }
  int LevelIndex() {
    using ru::tovrik::game::Data::GameDynamicDataContainer;
    return ru::tovrik::core::GameManager::instance->GetManager<GameDynamicDataContainer>()->God().CurrentLevelIndex();
  }
  fs::path Template() const { return assets / "Resources/Prefabs/Levels/Level02.json"; }
  // Adds a marker node to level 2's template.
  void AddMarker(const std::string& name) {
    auto level = nlohmann::json::parse(tests::ReadText(Template()));
    level["root"]["children"].push_back({{"name", name}, {"position", {0, 5, 0}}});
    std::ofstream(Template()) << level.dump(1);
  }
  // Past the check interval and the end-of-frame scene load.
  void Run() { engine->RunFor(0.6); }

  tests::TempFolder folder{"tovrik-livereload"};
  fs::path assets;
  std::unique_ptr<tests::LogCapture> log;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<LiveReload> reload;
};

TEST_F(LiveReloadTest, AChangedTemplateReloadsTheCurrentLevelInPlace) {
  ASSERT_FALSE(LevelHas("Marker"));
  engine::Node* before = Level();
  AddMarker("Marker");
  Run();
  EXPECT_EQ(reload->reloads(), 1);
  EXPECT_TRUE(LevelHas("Marker"));
  EXPECT_NE(Level(), before);
  EXPECT_EQ(LevelIndex(), 1);
  // Nothing changed since: no second reload.
  Run();
  EXPECT_EQ(reload->reloads(), 1);
}

TEST_F(LiveReloadTest, ABrokenTemplateShowsItsErrorAndTheLastGoodVersionPlaysOn) {
  AddMarker("Marker");
  Run();
  ASSERT_TRUE(LevelHas("Marker"));
  engine::Node* good = Level();
  std::string goodText = tests::ReadText(Template());

  std::ofstream(Template()) << "{\"type\": \"Prefab\", \"root\": {\"name\": \"Level02\", ";  // cut off
  Run();
  EXPECT_EQ(reload->reloads(), 1);
  EXPECT_NE(reload->error().find("Prefabs/Levels/Level02.json"), std::string::npos) << reload->error();
  auto panel = engine->Service<engine::DesktopOverlay>().TopPanel();
  ASSERT_TRUE(panel.has_value());
  EXPECT_EQ(panel->title, "Content error");
  EXPECT_EQ(Level(), good);
  EXPECT_TRUE(LevelHas("Marker"));
  // The game goes on running (frames pass, the level is still there).
  engine->RunFor(1.0);
  EXPECT_EQ(Level(), good);

  // Fixed: the panel goes and the fixed version plays.
  std::ofstream(Template()) << goodText;
  AddMarker("Marker2");
  Run();
  EXPECT_EQ(reload->reloads(), 2);
  EXPECT_EQ(reload->error(), "");
  EXPECT_FALSE(engine->Service<engine::DesktopOverlay>().TopPanel().has_value());
  EXPECT_TRUE(LevelHas("Marker2"));
  EXPECT_EQ(LevelIndex(), 1);
}

TEST_F(LiveReloadTest, AChangedTermTableIsReadAgain) {
  auto file = assets / "Resources/Localization/Terms.csv";
  std::string terms = tests::ReadText(file);
  std::ofstream(file) << terms << (terms.empty() || terms.back() == '\n' ? "" : "\n") << "Tests/LiveReload,Reloaded term,,\n";
  ASSERT_FALSE(localization::Localization::Current().HasTerm("Tests/LiveReload"));
  Run();
  EXPECT_EQ(reload->reloads(), 1);
  EXPECT_EQ(localization::Localization::Current().GetTranslation("Tests/LiveReload"), "Reloaded term");
  EXPECT_EQ(LevelIndex(), 1);
}

}  // namespace
