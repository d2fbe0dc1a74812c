// Loading and saving the player's records with the framework's containers and static data.
#include "core/managers/ServerManager.h"

#include <gtest/gtest.h>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "tests/core/managers/ServerManagerFixture.h"
#include "tests/support/FrameworkTest.h"

namespace {

using namespace ru::tovrik;
using core::Data::Static::ChestPartItemType;
using tovrik_test::RegistrationCounter;

// A small record outside the dynamic data container. Listing its field in Visit is enough for both
// Save and Load.
struct Vibro {
  bool Enabled = true;
  template <class V>
  void Visit(V& v) {
    v("Enabled", Enabled);
  }
};

class ServerManagerTest : public tovrik_test::ServerManagerFixture<core::Data::Static::StaticDataContainer,
                                                                    core::Data::Dynamic::DynamicDataContainer> {
 protected:
  void SetUp() override {
    ServerManagerFixture::SetUp();
    // Start copies assetsDir into the engine options, so it is set here. Start is left to each
    // test, which can then seed the store file first.
    assetsDir = content.dir();
  }
  tests::FrameworkAssets content;
};

TEST_F(ServerManagerTest, FirstStartThenSecondStart) {
  Start();
  EXPECT_TRUE(server->UserLoaded());
  EXPECT_EQ(RegistrationCounter::registrations, 1);
  EXPECT_EQ(God().Statistics().registrationTime(), 1700000000u);
  EXPECT_EQ(God().Statistics().LastLoginTime(), 1700000000u);
  // The first-run chest is granted.
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
  // Only a lower bound is checked, so the granted amount is kept for comparison after the restart.
  int coins = God().GetResourceAmount("Coins");
  EXPECT_GE(coins, 100);
  EXPECT_EQ(OnDisk("god"), "<absent>");  // not flushed yet
  engine->RunFor(0.2);
  EXPECT_EQ(Flushes(), 1);
  std::string stored = OnDisk("god");
  EXPECT_NE(stored.find(R"("_registrationTime":1700000000,"_lastLoginTime":1700000000)"), std::string::npos) << stored;
  EXPECT_NE(OnDisk("chests").find(R"("Ident":"Chest.FirstRun","Tries":1,"Count":1,"LastUpdateTime":1700000000)"),
            std::string::npos);

  // Moves the fixture's clock on by an hour: 1700000000 + 3600 = 1700003600 is the login time
  // expected below, while the registration time must stay.
  now += 3600;
  // Restart keeps the log, so it is cleared to make the counts cover the second run alone.
  log->Clear();
  Restart();
  EXPECT_EQ(RegistrationCounter::registrations, 1);  // no second report
  EXPECT_EQ(UserWrites(), 1);                        // the new login time only
  EXPECT_EQ(God().Statistics().registrationTime(), 1700000000u);
  EXPECT_EQ(God().Statistics().LastLoginTime(), 1700003600u);
  EXPECT_EQ(God().GetResourceAmount("Coins"), coins);  // no second grant
  EXPECT_EQ(God().GetResourceAmount("Skin.Default"), 1);
  engine->RunFor(0.2);
  EXPECT_NE(OnDisk("god").find(R"("_lastLoginTime":1700003600)"), std::string::npos);
}

TEST_F(ServerManagerTest, TenChangesInOneFrameGiveTenWritesAndOneFlush) {
  Start();
  // Lets the flush caused by the first start pass, so that it is not counted with the burst.
  engine->RunFor(0.5);
  log->Clear();
  for (int i = 0; i < 10; ++i) God().AddItemAmount(ChestPartItemType::Resource, "Coins", 1);
  EXPECT_EQ(UserWrites(), 10);
  // No flush after 0.05 s and one after 0.15 s in total place the delay between these two times.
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
  // Five steps of 0.05 s add up to 0.25 s, longer than the flush delay, yet nothing is flushed
  // because each SetName starts the wait again.
  for (int i = 0; i < 5; ++i) {
    God().SetName("Player" + std::to_string(i));
    engine->RunFor(0.05);
  }
  EXPECT_EQ(Flushes(), 0);
  // The last change was already 0.05 s old, so the flush comes within 0.2 s of it.
  engine->RunFor(0.15);
  EXPECT_EQ(Flushes(), 1);
}

TEST_F(ServerManagerTest, UnreadableStoredRecordsAreKeptAsideAndLoadingGoesOn) {
  // The text breaks off inside a string, so it does not parse as JSON even though its beginning is
  // well formed.
  const std::string truncatedGod = R"({"_statistics":{"_registrationTime":1600000000},"_items":[{"Type":0,"Ident":"Co)";
  Seed({{"god", truncatedGod}, {"chests", "not json"}, {"privacy", R"({"_status":2})"}});
  Start();
  EXPECT_EQ(log->Count("the stored \"god\" record cannot be read"), 1);
  EXPECT_EQ(log->Count("the stored \"chests\" record cannot be read"), 1);
  EXPECT_EQ(RegistrationCounter::registrations, 0);  // a stored record exists: not a first start
  EXPECT_EQ(Data().Privacy.Status(), core::Data::Dynamic::PrivacyStatus::Accepted);  // later steps still ran
  EXPECT_TRUE(server->UserLoaded());
  engine->RunFor(0.2);
  // The suffix is the fixture's clock in whole seconds, which is why the key can be spelled out
  // here.
  EXPECT_EQ(OnDisk("god.corrupt.1700000000"), truncatedGod);
  EXPECT_EQ(OnDisk("chests.corrupt.1700000000"), "not json");
  // The key itself now holds a readable record again.
  core::Data::Dynamic::User::UserData reread;
  EXPECT_TRUE(reread.FromJson(OnDisk("god")));
}

TEST_F(ServerManagerTest, ARecordKeyHoldingAnIntIsKeptAside) {
  {
    // The block closes this connection to the store file before Start opens the same file.
    engine::Prefs prefs(StoreFile());
    prefs.SetInt("privacy", 7);
    ASSERT_TRUE(prefs.Save());
  }
  Start();
  EXPECT_EQ(log->Count("the stored \"privacy\" record cannot be read"), 1);
  engine->RunFor(0.2);
  // The integer is kept aside as its text form.
  EXPECT_EQ(OnDisk("privacy.corrupt.1700000000"), "7");
}

TEST_F(ServerManagerTest, AFieldOfTheWrongKindLoadsTheRestAndKeepsTheText) {
  const std::string text = R"({"_items":7,"_name":"Bob"})";
  Seed({{"god", text}});
  Start();
  // The member of the wrong kind comes first, so reading the name shows that loading continues
  // past it.
  EXPECT_EQ(God().Name(), std::optional<std::string>("Bob"));
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("god.corrupt.1700000000"), text);
}

// Values a record's type could hold but the game could not use (an enumeration value with no meaning)
// are refused like a wrong type: the text is kept aside.
TEST_F(ServerManagerTest, StoredValuesOutOfTheirRangeAreRefusedAndKeptAside) {
  // The path names the refused value as the log must report it: /_items/0/Type is the Type of the
  // first item.
  struct Case {
    const char* key;
    const char* text;
    const char* path;
  } cases[] = {
      {"god", R"({"_name":"Bob","_items":[{"Type":9,"Ident":"Skin.Red","Amount":1}]})", "/_items/0/Type"},
      {"privacy", R"({"_status":3})", "/_status"},
      {"privacy", R"({"_status":"2"})", "/_status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case needs an empty store and a new log, or records and messages of the case before
    // would count here.
    Reset();
    Seed({{c.key, c.text}});
    Start();
    EXPECT_EQ(log->Count(std::string("the stored \"") + c.key + "\" record cannot be read"), 1);
    EXPECT_TRUE(log->Contains(c.path));
    EXPECT_EQ(God().GetResourceAmount("Skin.Red"), 0);
    // Status 2 means Accepted, so the row with "2" in quotes would fail here if text were
    // converted to a number.
    EXPECT_NE(Data().Privacy.Status(), core::Data::Dynamic::PrivacyStatus::Accepted);
    engine->RunFor(0.2);
    EXPECT_EQ(OnDisk(std::string(c.key) + ".corrupt.1700000000"), c.text);
  }
}

TEST_F(ServerManagerTest, StoredTextWithoutNameOrWithExtraMembersLoads) {
  // The name is missing, and the unknown member holds nested values that must be skipped as a
  // whole.
  Seed({{"god", R"({"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1}],"Unknown":[1,{"a":2}]})"}});
  Start();
  EXPECT_EQ(log->Count("cannot be read"), 0);
  EXPECT_FALSE(God().Name().has_value());
  EXPECT_EQ(God().GetResourceAmount("Skin.Red"), 1);
}

TEST_F(ServerManagerTest, PendingChangesAreFlushedOnFocusLossPauseQuitAndShutdown) {
  Start();
  engine->RunFor(0.5);
  God().SetName("Ann");
  // OnDisk is read without running the engine in between, so the event itself has to flush. Each
  // step uses a new name, so an earlier flush cannot satisfy a later check.
  engine->SendApplicationFocus(false);
  EXPECT_NE(OnDisk("god").find(R"("_name":"Ann")"), std::string::npos);
  God().SetName("Bea");
  engine->SendApplicationPause(true);
  EXPECT_NE(OnDisk("god").find(R"("_name":"Bea")"), std::string::npos);
  God().SetName("Cid");
  engine->SendApplicationQuit();
  EXPECT_NE(OnDisk("god").find(R"("_name":"Cid")"), std::string::npos);
  God().SetName("Dan");
  engine.reset();  // the delayed flush would die with the engine
  EXPECT_NE(OnDisk("god").find(R"("_name":"Dan")"), std::string::npos);
}

TEST_F(ServerManagerTest, ClearAllDeletesEveryKeyAndTheNextChangeWritesAgain) {
  Start();
  // Gives the first flush time to put the records on disk, so that there is something to delete.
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
  // Well past the flush delay, so the missing flush is not just a late one.
  engine->RunFor(0.5);
  EXPECT_EQ(Flushes(), 0);
  EXPECT_EQ(OnDisk("vibro"), "<absent>");
  God().SetName("Ann");  // the next flush carries it
  engine->RunFor(0.2);
  EXPECT_EQ(OnDisk("vibro"), R"({"Enabled":false})");
  Vibro loaded;
  EXPECT_TRUE(server->Load("vibro", loaded));
  // The default is true, so false can only have come from the store.
  EXPECT_FALSE(loaded.Enabled);
  // Load answers false for a key that was not stored.
  EXPECT_FALSE(server->Load("tutorial", loaded));
}

}  // namespace
