// Loading and saving the player's records with the game's real containers and static data, through the
// part of the start-up order the persistence manager relies on.
#include "core/managers/ServerManager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/data/TimeUtils.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/Analytics/BaseAnalyticsManager.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/prefs/Prefs.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace ru::tovrik;
using core::Data::Static::ChestPartItemType;

int registrations = 0;

struct Vibro {
  bool Enabled = true;
  template <class V>
  void Visit(V& v) {
    v("Enabled", Enabled);
  }
};

struct RecordingAnalytics : core::Managers::Analytics::BaseAnalyticsManager {
  void SendRegistrationCompleted() override { ++registrations; }
};

class ServerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registrations = 0;
    dataDir = engine::platform::MakeTemporaryFolder("tovrik-save");
    log = std::make_unique<tests::LogCapture>();
    core::Utils::TimeUtils::SetClock([this] { return now; });
  }
  void TearDown() override {
    engine.reset();
    log.reset();
    core::Utils::TimeUtils::SetClock(nullptr);
    fs::remove_all(dataDir);
  }

  std::string StoreFile() const { return (fs::path(dataDir) / "prefs.sqlite").string(); }

  // Writes records straight into the store file, as an earlier run (or a damaged disk) left them.
  void Seed(const std::map<std::string, std::string>& records) {
    engine::Prefs prefs(StoreFile());
    for (auto& [key, text] : records) prefs.SetString(key, text);
    ASSERT_TRUE(prefs.Save());
  }
  // What is on disk now (read by a second connection, as the next run would).
  std::string OnDisk(const std::string& key) {
    engine::Prefs prefs(StoreFile());
    return prefs.GetString(key, "<absent>");
  }

  void Start() {
    engine::EngineOptions options;
    options.dataDir = dataDir;
    engine = std::make_unique<engine::Engine>(std::move(options));
    auto* node = engine::Node::Create("Root");
    root = node->AddComponent<core::GameManager>();
    auto data = engine->resources().Load<game::Data::GameStaticDataContainer>("StaticData");
    ASSERT_NE(data, nullptr) << engine->resources().lastError();
    root->AddManager(std::static_pointer_cast<core::IBaseManager>(data));
    root->AddManager<core::Managers::Analytics::AnalyticsManager>()->AddManager<RecordingAnalytics>();
    root->AddManager<core::Managers::ChestsManager>();
    root->AddManager(std::static_pointer_cast<core::IBaseManager>(std::make_shared<game::Data::GameDynamicDataContainer>()));
    server = root->AddManager<core::Managers::ServerManager>();
  }
  void Restart() {
    engine.reset();
    Start();
  }
  game::Data::GameDynamicDataContainer& Data() { return *root->GetManager<game::Data::GameDynamicDataContainer>(); }
  game::Data::GameUserData& God() { return Data().God(); }
  int UserWrites() const { return log->Count("{\"_statistics\":"); }
  int Flushes() const { return log->Count("ServerManager.ForceSave"); }

  double now = 1700000000.0;
  std::string dataDir;
  std::unique_ptr<tests::LogCapture> log;
  std::unique_ptr<engine::Engine> engine;
  core::GameManager* root = nullptr;
  core::Managers::ServerManager* server = nullptr;
};

TEST_F(ServerManagerTest, FirstStartThenSecondStart) {
  Start();
  EXPECT_TRUE(server->UserLoaded());
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(God().Statistics().registrationTime(), 1700000000u);
  EXPECT_EQ(God().Statistics().LastLoginTime(), 1700000000u);
  // The first-run chest grants the default skin, which is also the worn one: a new player owns it.
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Default"));
  int coins = God().GetResourceAmount("Coins");
  EXPECT_GE(coins, 100);
  EXPECT_EQ(OnDisk("god"), "<absent>");  // not flushed yet
  engine->RunFor(0.2);
  EXPECT_EQ(Flushes(), 1);
  std::string stored = OnDisk("god");
  EXPECT_NE(stored.find(R"("_registrationTime":1700000000,"_lastLoginTime":1700000000)"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"("_skinResourceIdent":"Skin.Default")"), std::string::npos) << stored;
  EXPECT_NE(OnDisk("chests").find(R"("Ident":"Chest.FirstRun","Tries":1,"Count":1,"LastUpdateTime":1700000000)"),
            std::string::npos);

  now += 3600;
  log->Clear();
  Restart();
  EXPECT_EQ(registrations, 1);  // no second report
  EXPECT_EQ(UserWrites(), 1);   // the new login time only
  EXPECT_EQ(God().Statistics().registrationTime(), 1700000000u);
  EXPECT_EQ(God().Statistics().LastLoginTime(), 1700003600u);
  EXPECT_EQ(God().GetResourceAmount("Coins"), coins);  // no second grant
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
  engine->RunFor(0.2);
  EXPECT_NE(OnDisk("god").find(R"("_lastLoginTime":1700003600)"), std::string::npos);
}

TEST_F(ServerManagerTest, TenChangesInOneFrameGiveTenWritesAndOneFlush) {
  Start();
  engine->RunFor(0.5);
  log->Clear();
  for (int i = 0; i < 10; ++i) God().AddItemAmount(ChestPartItemType::Resource, "Coins", 1);
  EXPECT_EQ(UserWrites(), 10);
  engine->RunFor(0.05);
  EXPECT_EQ(Flushes(), 0);
  engine->RunFor(0.1);
  EXPECT_EQ(Flushes(), 1);
  engine->RunFor(1.0);
  EXPECT_EQ(Flushes(), 1);
  // The last change of the burst is what reached the disk.
  EXPECT_EQ(OnDisk("god"), God().ToJson());
}

TEST_F(ServerManagerTest, EveryChangeInsideTheDelayPostponesTheFlush) {
  Start();
  engine->RunFor(0.5);
  log->Clear();
  for (int i = 0; i < 5; ++i) {
    God().SetCurrentLevelIndex(i + 1);
    engine->RunFor(0.05);
  }
  EXPECT_EQ(Flushes(), 0);
  engine->RunFor(0.15);
  EXPECT_EQ(Flushes(), 1);
}

TEST_F(ServerManagerTest, UnreadableStoredRecordsAreKeptAsideAndLoadingGoesOn) {
  const std::string truncatedGod = R"({"_statistics":{"_registrationTime":1600000000},"_items":[{"Type":0,"Ident":"Co)";
  Seed({{"god", truncatedGod}, {"chests", "not json"}, {"privacy", R"({"_status":2})"}});
  Start();
  EXPECT_EQ(log->Count("the stored \"god\" record cannot be read"), 1);
  EXPECT_EQ(log->Count("the stored \"chests\" record cannot be read"), 1);
  EXPECT_EQ(registrations, 0);  // a stored record exists: not a first start
  EXPECT_EQ(Data().Privacy.Status(), core::Data::Dynamic::PrivacyStatus::Accepted);  // later steps still ran
  EXPECT_TRUE(server->UserLoaded());
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("god.corrupt.1700000000"), truncatedGod);
  EXPECT_EQ(OnDisk("chests.corrupt.1700000000"), "not json");
  // The key itself now holds a readable record again.
  game::Data::GameUserData reread;
  EXPECT_TRUE(reread.FromJson(OnDisk("god")));
}

TEST_F(ServerManagerTest, ARecordKeyHoldingAnIntIsKeptAside) {
  {
    engine::Prefs prefs(StoreFile());
    prefs.SetInt("privacy", 7);
    ASSERT_TRUE(prefs.Save());
  }
  Start();
  EXPECT_EQ(log->Count("the stored \"privacy\" record cannot be read"), 1);
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("privacy.corrupt.1700000000"), "7");
}

TEST_F(ServerManagerTest, AFieldOfTheWrongKindLoadsTheRestAndKeepsTheText) {
  const std::string text = R"({"_items":7,"_name":"Bob","_currentLevelIndex":4,"_skinResourceIdent":"Skin.Red"})";
  Seed({{"god", text}});
  Start();
  EXPECT_EQ(God().Name(), std::optional<std::string>("Bob"));
  EXPECT_EQ(God().CurrentLevelIndex(), 4);
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Red"));
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("god.corrupt.1700000000"), text);
}

// Values a record's type could hold but the game could not use (an index that overflows when counted on,
// an enumeration value with no meaning) are refused like a wrong type: the text is kept aside.
TEST_F(ServerManagerTest, StoredValuesOutOfTheirRangeAreRefusedAndKeptAside) {
  struct Case {
    const char* key;
    const char* text;
    const char* path;
  } cases[] = {
      {"god", R"({"_name":"Bob","_currentLevelIndex":2147483647})", "/_currentLevelIndex"},
      {"god", R"({"_name":"Bob","_currentLevelIndex":-1})", "/_currentLevelIndex"},
      {"god", R"({"_name":"Bob","_items":[{"Type":9,"Ident":"Skin.Red","Amount":1}]})", "/_items/0/Type"},
      {"privacy", R"({"_status":3})", "/_status"},
      {"privacy", R"({"_status":"2"})", "/_status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    engine.reset();
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    log = std::make_unique<tests::LogCapture>();
    Seed({{c.key, c.text}});
    Start();
    EXPECT_EQ(log->Count(std::string("the stored \"") + c.key + "\" record cannot be read"), 1);
    EXPECT_TRUE(log->Contains(c.path));
    EXPECT_EQ(God().CurrentLevelIndex(), 0);
    EXPECT_EQ(God().GetResourceAmount("Skin.Red"), 0);
    EXPECT_NE(Data().Privacy.Status(), core::Data::Dynamic::PrivacyStatus::Accepted);
    engine->RunFor(0.2);
    EXPECT_EQ(OnDisk(std::string(c.key) + ".corrupt.1700000000"), c.text);
  }
}

TEST_F(ServerManagerTest, StoredTextWithoutNameOrWithExtraMembersLoads) {
  Seed({{"god", R"({"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1}],"Unknown":[1,{"a":2}],)"
                R"("_skinResourceIdent":"Skin.Red","_currentLevelIndex":12})"}});
  Start();
  EXPECT_EQ(log->Count("cannot be read"), 0);
  EXPECT_FALSE(God().Name().has_value());
  EXPECT_EQ(God().CurrentLevelIndex(), 12);
  EXPECT_EQ(God().GetResourceAmount("Skin.Red"), 1);
}

TEST_F(ServerManagerTest, StartUpAppliesPaletteOneAndWearsTheDefaultSkinWhenNoneIsStored) {
  // An empty stored ident (what a never-set ident is written as) names no skin: the default is worn.
  Seed({{"god", R"({"_items":[{"Type":0,"Ident":"Skin.Default","Amount":1}],"_skinResourceIdent":""})"}});
  Start();
  EXPECT_EQ(God().SkinResourceIdent(), std::optional<std::string>("Skin.Default"));
  auto* data = root->GetManager<game::Data::GameStaticDataContainer>();
  ASSERT_GE(data->GameParams.ColorPresets.size(), 2u);
  EXPECT_EQ(Data().GameParams.CurrentColorPreset(), data->GameParams.ColorPresets[1]);
  EXPECT_EQ(Data().GameParams.PreviousColorPreset(), nullptr);
  ASSERT_NE(data->GameParams.ColorPresets[1]->GroundMaterial, nullptr);
  EXPECT_NE(data->GameParams.ColorPresets[0]->GroundMaterial, data->GameParams.ColorPresets[1]->GroundMaterial);
}

TEST_F(ServerManagerTest, PendingChangesAreFlushedOnFocusLossPauseQuitAndShutdown) {
  Start();
  engine->RunFor(0.5);
  God().SetCurrentLevelIndex(3);
  engine->SendApplicationFocus(false);
  EXPECT_NE(OnDisk("god").find(R"("_currentLevelIndex":3)"), std::string::npos);
  God().SetCurrentLevelIndex(4);
  engine->SendApplicationPause(true);
  EXPECT_NE(OnDisk("god").find(R"("_currentLevelIndex":4)"), std::string::npos);
  God().SetCurrentLevelIndex(5);
  engine->SendApplicationQuit();
  EXPECT_NE(OnDisk("god").find(R"("_currentLevelIndex":5)"), std::string::npos);
  God().SetCurrentLevelIndex(6);
  engine.reset();  // the delayed flush would die with the engine
  EXPECT_NE(OnDisk("god").find(R"("_currentLevelIndex":6)"), std::string::npos);
}

TEST_F(ServerManagerTest, ClearAllDeletesEveryKeyAndTheNextChangeWritesAgain) {
  Start();
  engine->RunFor(0.5);
  server->ClearAll();
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("god"), "<absent>");
  EXPECT_EQ(OnDisk("chests"), "<absent>");
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);  // memory untouched
  God().SetName("Ann");
  engine->RunFor(0.2);
  EXPECT_NE(OnDisk("god").find(R"("_name":"Ann")"), std::string::npos);
}

TEST_F(ServerManagerTest, OtherRecordsAreSavedWithoutScheduledFlush) {
  Vibro vibro;
  Start();
  engine->RunFor(0.5);
  log->Clear();
  vibro.Enabled = false;
  server->Save("vibro", vibro);
  engine->RunFor(0.5);
  EXPECT_EQ(Flushes(), 0);
  EXPECT_EQ(OnDisk("vibro"), "<absent>");
  God().SetName("Ann");  // the next flush carries it
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("vibro"), R"({"Enabled":false})");
  Vibro loaded;
  EXPECT_TRUE(server->Load("vibro", loaded));
  EXPECT_FALSE(loaded.Enabled);
  EXPECT_FALSE(server->Load("tutorial", loaded));
}

}  // namespace
