/*
 * Checks the records that make up a game's static data: the paths and text keys derived from a
 * record, lookups over the lists, reading from JSON and the split of chest items. These tests
 * build their objects in memory with no engine running. The last one writes a small assets folder,
 * starts an engine and follows a single record from its file to its destruction. For that,
 * TitledStaticData adds a second interface to the container and counts its reads and destructions.
 * It is registered under the type name written in the JSON, so loading by the base type still
 * yields the derived object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data/BaseStaticData.h"
#include "core/data/ChestStaticData.h"
#include "core/data/ResourceStaticData.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/json/Json.h"
#include "engine/platform/TemporaryFolder.h"

namespace {

using namespace ru::tovrik::core::Data::Static;

// An interface of a game's own, put after the framework's bases so that no base of the record but the
// first starts at its address.
class Titled {
 public:
  virtual ~Titled() = default;
  virtual std::string Title() const = 0;
};

// A game's static data with one base more than the framework's record.
class TitledStaticData : public StaticDataContainer, public Titled {
 public:
  // Counts ended objects, so the last test can tell that the record outlives its local pointer and
  // is destroyed exactly once.
  ~TitledStaticData() override { ++destroyed; }
  std::string Title() const override { return "Credits: " + BaseParams.Credits; }
  // Runs after each fill from JSON, so the count is 1 after loading and 2 after rereading the same
  // object.
  void OnAfterDeserialize() { ++reads; }

  template <class V>
  void Visit(V& v) {
    // Passes on the container's members alone. The counters are not part of the stored form, so
    // rereading leaves reads to OnAfterDeserialize.
    StaticDataContainer::Visit(v);
  }

  int reads = 0;
  // Static, because it is read after the object is gone. It keeps its value between tests, so a
  // test must zero it before counting.
  static inline int destroyed = 0;
};

}  // namespace

// Ties the class to the text that stands under "type" in StaticData.json below. The two strings
// must stay equal, or the loader cannot find this class.
ENGINE_REGISTER_ASSET(TitledStaticData, "StaticDataTestTitledStaticData");

namespace {

template <class T>
std::shared_ptr<T> Record(const std::string& ident, const std::string& type) {
  auto record = std::make_shared<T>();
  record->Ident = ident;
  record->Type = type;
  return record;
}

TEST(StaticData, PathsAndKeysComeFromTheSubFolder) {
  BaseStaticData plain;
  plain.Ident = "X";
  plain.Type = "K";
  ResourceStaticData resource;
  resource.Ident = "X";
  resource.Type = "K";
  ChestStaticData chest;
  chest.Ident = "X";
  chest.Type = "K";
  struct Case {
    const BaseStaticData* record;
    const char* folder;
  };
  // All three records have the same Ident and Type, so the folder is what differs. The plain
  // record uses its Type and gives "Prefabs/K/X", while a chest ignores "K" and gives
  // "Prefabs/Chests/X" and the key "Chests.X.Name". The calls go through a base pointer, so the
  // answer must come from the object itself.
  for (const Case& c : {Case{&plain, "K"}, Case{&resource, "Resources"}, Case{&chest, "Chests"}}) {
    std::string f = c.folder;
    EXPECT_EQ(c.record->Path(), "Prefabs/" + f + "/X");
    EXPECT_EQ(c.record->IconPath(), "Icons/" + f + "/X");
    EXPECT_EQ(c.record->NameKey(), f + ".X.Name");
    EXPECT_EQ(c.record->DescriptionKey(), f + ".X.Description");
    // No root is running: the name is the key itself, and no template exists.
    EXPECT_EQ(c.record->Name(), f + ".X.Name");
    EXPECT_EQ(c.record->Template(), nullptr);
  }
}

TEST(StaticData, LookupsTakeTheFirstMatchInListOrder) {
  StaticDataContainer data;
  auto first = Record<ResourceStaticData>("Coins", "Currency");
  auto second = Record<ResourceStaticData>("Coins", "Other");
  // The empty place in the middle must be stepped over. Looking up "Coins" stops at the first
  // entry, but "coins" matches nothing and so walks past the null to the end of the list.
  data.ResourcesStatic = {first, nullptr, second};
  data.ChestsStatic = {Record<ChestStaticData>("Chest.Daily", "Daily"), Record<ChestStaticData>("Gift.Daily", "Gift"),
                       Record<ChestStaticData>("Chest.FirstRun", "Daily")};
  EXPECT_EQ(data.GetResourceByIdent("Coins"), first);
  EXPECT_EQ(data.GetResourceByIdent("coins"), nullptr);  // ordinal comparison
  EXPECT_EQ(data.GetChestByIdent("Gift.Daily"), data.ChestsStatic[1]);
  // An empty postfix ends any identifier, so the whole list comes back.
  EXPECT_EQ(data.GetChestsByIdentPostfix("").size(), 3u);
  auto daily = data.GetChestsByIdentPostfix(".Daily");
  // Stops the test if the size is wrong, because the next line reads index 1.
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(daily[1]->Ident, "Gift.Daily");
  // Type and identifier are separate: "Daily" as a type picks the first and third chests, whereas
  // ".Daily" as a postfix picked the first and second.
  EXPECT_EQ(data.GetChestsByType("Daily").size(), 2u);
  EXPECT_TRUE(data.GetChestsByType("None").empty());
}

TEST(StaticData, OutsideServiceIdentifiersAreReadFromTheStaticData) {
  StaticDataContainer data;
  // Set before reading and left out of the text below, to show that reading overwrites just the
  // members it finds.
  data.AppodealParams.IosAdMobAppId = "kept";
  engine::Json in = engine::Json::parse(R"({
    "ApplovinParams": {"SdkKey": "a-sdk"},
    "MaxApplovinParams": {"SdkKey": "m-sdk", "AndroidInterstitialAdUnitId": "ai", "AndroidRewardedAdUnitId": "ar",
                          "AndroidBannerAdUnitId": "ab", "IosInterstitialAdUnitId": "ii",
                          "IosRewardedAdUnitId": "ir", "IosBannerAdUnitId": "ib"},
    "AppodealParams": {"IosAppkey": "ia", "AndroidAppKey": "aa"},
    "HMSParams": {"InterstitialAdId": "hi", "RewardedAdId": "hr", "BannerAdId": "hb"},
    "AppKeyParams": {"IosAppkey": "ki", "AndroidAppKey": "ka"},
    "AppsflyerParams": {"DevKey": "dk", "IosAppId": "id1", "IosWaitForAdsInitialization": true,
                        "AndroidWairForAdsInitialization": true},
    "TenjinParams": {"ApiKey": "tk"}
  })");
  std::vector<std::string> errors;
  engine::JsonReader reader(in, errors);
  // Visit hands each member to the reader, which fills it from the text and puts problems into
  // errors. An empty list therefore means that no value had the wrong form.
  data.Visit(reader);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(data.ApplovinParams.SdkKey, "a-sdk");
  const auto& max = data.MaxApplovinParams;
  EXPECT_EQ(max.SdkKey, "m-sdk");
  // The platform's ad units are the Android ones.
  EXPECT_EQ(max.InterstitialAdUnitId(), "ai");
  EXPECT_EQ(max.RewardedAdUnitId(), "ar");
  EXPECT_EQ(max.BannerAdUnitId(), "ab");
  // The values are all different, so one comparison of the joined text covers three members: "ii",
  // "ir" and "ib" give "iiirib", and a swap of two would change it.
  EXPECT_EQ(max.IosInterstitialAdUnitId + max.IosRewardedAdUnitId + max.IosBannerAdUnitId, "iiirib");
  EXPECT_EQ(data.AppodealParams.IosAppkey + data.AppodealParams.AndroidAppKey, "iaaa");
  EXPECT_EQ(data.AppodealParams.IosAdMobAppId, "kept");  // an absent member keeps its value
  EXPECT_EQ(data.HMSParams.InterstitialAdId + data.HMSParams.RewardedAdId + data.HMSParams.BannerAdId, "hihrhb");
  EXPECT_EQ(data.AppKeyParams.IosAppkey + data.AppKeyParams.AndroidAppKey, "kika");
  EXPECT_EQ(data.AppsflyerParams.DevKey + data.AppsflyerParams.IosAppId, "dkid1");
  EXPECT_TRUE(data.AppsflyerParams.IosWaitForAdsInitialization);
  // The text above spells the key the same way as this member, so the spelling is part of the
  // stored form and cannot be changed in one place alone.
  EXPECT_TRUE(data.AppsflyerParams.AndroidWairForAdsInitialization);
  EXPECT_EQ(data.TenjinParams.ApiKey, "tk");
}

TEST(StaticData, ChestItemsSplitIntoGuaranteedAndDrawn) {
  ChestStaticData chest;
  chest.Items.resize(4);
  // Weights "0" and empty make an item guaranteed, so items 0 and 2 form the constant reward. A
  // weight of "1" or a formula such as "TRIES" puts an item into the draw.
  chest.Items[0].WeightFormula = "0";
  chest.Items[1].WeightFormula = "1";
  chest.Items[2].WeightFormula = "";
  chest.Items[3].WeightFormula = "TRIES";
  chest.Items[3].MinAmount = 1;
  chest.Items[3].MaxAmount = 3;
  ASSERT_EQ(chest.ConstantReward().size(), 2u);
  // The reward list holds pointers into Items, in list order. Resizing Items would leave such
  // pointers dangling.
  EXPECT_EQ(chest.ConstantReward()[1], &chest.Items[2]);
  ASSERT_EQ(chest.RandomReward().size(), 2u);
  // A constant weight is not the same as a guaranteed item: "1" is a fixed number, yet item 1 is
  // among the drawn ones.
  EXPECT_TRUE(chest.Items[1].IsConstantWeight());
  // Item 0 keeps its default amounts and shows a single number, while bounds of 1 and 3 show as a
  // range.
  EXPECT_EQ(chest.Items[0].StringAmount(), "1");
  EXPECT_EQ(chest.Items[3].StringAmount(), "1-3");
}

// The record travels the start-up path (read by type name from the file, registered with the root, found by
// its bases, reread live) and ends with the engine: every step must reach it by its type, never by where a
// base happens to sit in the object.
TEST(StaticData, ARecordWithMoreBasesLivesAndEndsThroughTheCacheAndTheRoot) {
  namespace fs = std::filesystem;
  const std::string assets = engine::platform::MakeTemporaryFolder("tovrik-static-data");
  ASSERT_FALSE(assets.empty());
  fs::create_directories(assets + "/Resources/Chests");
  std::ofstream(assets + "/ProjectSettings.json") << "{}";
  // Writes the whole file again on each call, so the second call replaces the credits and keeps
  // the type and the chest list.
  auto write = [&](const std::string& credits) {
    std::ofstream(assets + "/Resources/StaticData.json")
        << R"({"type": "StaticDataTestTitledStaticData", "BaseParams": {"Credits": ")" << credits
        << R"("}, "ChestsStatic": ["Chests/Daily"]})";
  };
  write("us");
  std::ofstream(assets + "/Resources/Chests/Daily.json") << R"({"type": "ChestStaticData", "Ident": "Chest.Daily"})";
  TitledStaticData::destroyed = 0;
  {
    engine::EngineOptions options;
    options.assetsDir = assets;
    // Held by pointer so that the test can end the engine at a chosen point and look at the
    // counter afterwards.
    auto eng = std::make_unique<engine::Engine>(std::move(options));
    auto* gm = engine::Node::Create("Root")->AddComponent<ru::tovrik::core::GameManager>();
    {
      // Asks for the base type, although the file names the derived one. The pointer returned must
      // be to the container part of that object.
      auto data = eng->resources().Load<StaticDataContainer>("StaticData");
      ASSERT_NE(data, nullptr) << eng->resources().lastError();
      gm->AddManager(std::static_pointer_cast<ru::tovrik::core::IBaseManager>(data));
      auto* titled = gm->GetManager<TitledStaticData>();
      ASSERT_EQ(static_cast<StaticDataContainer*>(titled), data.get());
      EXPECT_EQ(gm->GetManager<StaticDataContainer>(), data.get());
      // Titled is not the first base, so its part lies at another address than the container's.
      // The manager lookup has to convert the pointer by type; reusing the stored address would
      // call through the wrong part.
      EXPECT_EQ(gm->GetManager<Titled>(), static_cast<Titled*>(titled));
      EXPECT_EQ(gm->GetManager<Titled>()->Title(), "Credits: us");
      EXPECT_EQ(titled->reads, 1);
      // The list in the file names the chest by path. Equal pointers show that the reference and a
      // direct load share one cached object.
      ASSERT_EQ(data->GetChestByIdent("Chest.Daily"), eng->resources().Load<ChestStaticData>("Chests/Daily"));

      write("them");
      std::string error;
      // Fills the existing object in place, so titled and the root's pointer stay valid and see
      // the new credits without being registered again.
      ASSERT_TRUE(eng->resources().Reread("StaticData", *titled, error)) << error;
      EXPECT_EQ(gm->GetManager<Titled>()->Title(), "Credits: them");
      EXPECT_EQ(titled->reads, 2);
    }
    EXPECT_EQ(TitledStaticData::destroyed, 0);  // the root and the cache still hold it
    // Ending the engine must release both the cache's hold and the root's. A count of 0 afterwards
    // would mean that one of them leaked, and 2 that the record was destroyed twice.
    eng.reset();
  }
  EXPECT_EQ(TitledStaticData::destroyed, 1);
  std::error_code ec;
  fs::remove_all(assets, ec);
}

}  // namespace
