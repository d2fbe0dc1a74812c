/*
 * Checks the analytics events that game actions turn into, down to the event name and each
 * parameter. A call on the integration manager ends in a recording back-end, from which the
 * fixture takes one event at a time for comparison. Elapsed times depend on the fixture's
 * adjustable clock and the connection flag on a forced network state, so the expected values are
 * fixed. The payment test also goes through the shop's purchase event, which the integration
 * manager hears only after its Start has run.
 */
#include "core/managers/Integrations/VantorIntegrationManager.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/ChestStaticData.h"
#include "core/managers/Shop/ShopManager.h"
#include "engine/platform/Reachability.h"
#include "tests/core/managers/Analytics/RecordingAnalytics.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using namespace ru::tovrik::core::Managers;
using Analytics::AnalyticsParams;
using Integrations::VantorIntegrationManager;
using engine::platform::NetworkReachability;
using ru::tovrik::core::Data::Static::ChestPartItemType;
using ru::tovrik::core::Data::Static::ChestStaticData;

class VantorIntegrationManagerTest : public tovrik_test::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // Forcing a reachable network makes the connection parameter 1 in every test that does not set
    // another state itself.
    engine::platform::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    analytics = gm->AddManager<tovrik_test::RecordingAnalyticsManager>();
    vantor = gm->AddManager<VantorIntegrationManager>();
  }
  void TearDown() override {
    // The override is not part of the fixture object and would otherwise carry over into whatever
    // test runs next.
    engine::platform::SetReachabilityOverride(std::nullopt);
    ServicesFixture::TearDown();
  }
  // The one event the back-end received since the last call.
  const tovrik_test::AnalyticsEvent& Single() {
    // Exactly one event may be waiting, so a call that sends none or two is caught here. A test
    // must therefore take each event before triggering the next.
    EXPECT_EQ(analytics->a->events.size(), 1u);
    // The event is copied before the list is cleared, since a reference into the list would
    // dangle. The returned reference points at this copy and holds the new event after the next
    // call.
    last = analytics->a->events.back();
    analytics->a->events.clear();
    return *last;
  }

  tovrik_test::RecordingAnalyticsManager* analytics = nullptr;
  VantorIntegrationManager* vantor = nullptr;
  // Lets a test look at the same event again after Single() has removed it from the back-end, for
  // example the name first and then the parameters.
  std::optional<tovrik_test::AnalyticsEvent> last;
};

// One row of the table: the call to make and the event it must produce, with a label that names
// the row when a check fails.
struct Case {
  const char* what;
  std::function<void(VantorIntegrationManager&)> call;
  std::string name;
  AnalyticsParams params;
};

TEST_F(VantorIntegrationManagerTest, EveryOperationSendsItsExactNameAndParameters) {
  using S = std::string;
  // The connection value that follows from the reachable network set in SetUp.
  const int32_t on = 1;
  // The result words are not uniform: an available interstitial reports "success", an available
  // rewarded ad "available". Level and loop numbers are passed from zero and sent from one, so
  // LevelStart(4, 3, "Bridge", true, 0) sends level 5 and loop 1, while the count 3 goes out
  // unchanged and true becomes 1.
  std::vector<Case> cases = {
      {"InterstitialAvailable", [](auto& v) { v.InterstitialAvailable(); }, "video_ads_available",
       {{"ad_type", S("interstitial")}, {"placement", S("pre_level")}, {"result", S("success")}, {"connection", on}}},
      {"InterstitialNotAvailable", [](auto& v) { v.InterstitialNotAvailable(); }, "video_ads_available",
       {{"ad_type", S("interstitial")}, {"placement", S("pre_level")}, {"result", S("not_available")}, {"connection", on}}},
      {"InterstitialShow", [](auto& v) { v.InterstitialShow(); }, "video_ads_started",
       {{"ad_type", S("interstitial")}, {"placement", S("pre_level")}, {"result", S("start")}, {"connection", on}}},
      {"InterstitialShown", [](auto& v) { v.InterstitialShown(); }, "video_ads_watch",
       {{"ad_type", S("interstitial")}, {"placement", S("pre_level")}, {"result", S("watched")}, {"connection", on}}},
      {"InterstitialClicked", [](auto& v) { v.InterstitialClicked(); }, "video_ads_watch",
       {{"ad_type", S("interstitial")}, {"placement", S("pre_level")}, {"result", S("clicked")}, {"connection", on}}},
      {"BannerShown", [](auto& v) { v.BannerShown(); }, "video_ads_watch",
       {{"ad_type", S("banner")}, {"placement", S("pre_level")}, {"result", S("watched")}, {"connection", on}}},
      {"RewardedAvailable", [](auto& v) { v.RewardedAvailable("skin"); }, "video_ads_available",
       {{"ad_type", S("rewarded")}, {"placement", S("skin")}, {"result", S("available")}, {"connection", on}}},
      {"RewardedNotAvailable", [](auto& v) { v.RewardedNotAvailable("skin"); }, "video_ads_available",
       {{"ad_type", S("rewarded")}, {"placement", S("skin")}, {"result", S("not_available")}, {"connection", on}}},
      {"RewardedShow", [](auto& v) { v.RewardedShow("skin"); }, "video_ads_started",
       {{"ad_type", S("rewarded")}, {"placement", S("skin")}, {"result", S("start")}, {"connection", on}}},
      {"RewardedShown", [](auto& v) { v.RewardedShown("skin"); }, "video_ads_watch",
       {{"ad_type", S("rewarded")}, {"placement", S("skin")}, {"result", S("watched")}, {"connection", on}}},
      {"RewardedClicked", [](auto& v) { v.RewardedClicked("skin"); }, "video_ads_watch",
       {{"ad_type", S("rewarded")}, {"placement", S("skin")}, {"result", S("clicked")}, {"connection", on}}},
      {"RateUsResult", [](auto& v) { v.RateUsResult("level_complete", 4); }, "rate_us",
       {{"show_reason", S("level_complete")}, {"rate_result", int32_t(4)}}},
      {"SkinUnlock", [](auto& v) { v.SkinUnlock("hat", "Pirate", "rewarded"); }, "skin_unlock",
       {{"skin_type", S("hat")}, {"skin_name", S("Pirate")}, {"unlock_type", S("rewarded")}}},
      {"LevelStart", [](auto& v) { v.LevelStart(0); }, "level_start", {{"level", int32_t(1)}}},
      {"LevelStart long", [](auto& v) { v.LevelStart(4, 3, "Bridge", true, 0); }, "level_start",
       {{"level_number", int32_t(5)}, {"level_name", S("Bridge")}, {"level_count", int32_t(3)},
        {"level_random", int32_t(1)}, {"level_loop", int32_t(1)}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*vantor);
    auto& e = Single();
    EXPECT_EQ(e.Name(), c.name);
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(e.Params().has_value());
    // The complete parameter sets are compared, so an extra or missing parameter fails as well as
    // a wrong value.
    EXPECT_EQ(*e.Params(), c.params);
  }
}

// A finish does not reset the start time: the fail after 42 reports 42, and the complete 8 later
// reports 50, counted from the same LevelStart. Progress is 0 for the short fail and 100 for a
// complete.
TEST_F(VantorIntegrationManagerTest, LevelFinishReportsTheTimeSinceTheLastLevelStart) {
  vantor->LevelStart(2);
  // Takes the start event away; otherwise the next Single() would find two.
  Single();
  now += 42;
  vantor->LevelFail(2, "skin_red");
  EXPECT_EQ(Single().Name(), "level_finish");
  EXPECT_EQ(*last->Params(), (AnalyticsParams{{"level", int32_t(3)}, {"result", std::string("loose")},
                                              {"time", uint32_t(42)}, {"skin_name", std::string("skin_red")},
                                              {"progress", int32_t(0)}}));
  now += 8;
  vantor->LevelComplete(2, "skin_red");
  EXPECT_EQ(*Single().Params(), (AnalyticsParams{{"level", int32_t(3)}, {"result", std::string("win")},
                                                 {"time", uint32_t(50)}, {"skin_name", std::string("skin_red")},
                                                 {"progress", int32_t(100)}}));
  // The long form passes its own progress, 37, and sends no skin name. Level 1 and loop 1 go out
  // as 2 and 2, and since the clock has not moved the time is still 50.
  vantor->LevelFail(1, 2, "Spikes", false, 1, 37);
  EXPECT_EQ(*Single().Params(), (AnalyticsParams{{"level_number", int32_t(2)}, {"level_name", std::string("Spikes")},
                                                 {"level_count", int32_t(2)}, {"level_random", int32_t(0)},
                                                 {"level_loop", int32_t(2)}, {"result", std::string("lose")},
                                                 {"time", uint32_t(50)}, {"progress", int32_t(37)}}));
  vantor->LevelComplete(1, 2, "Spikes", false, 1);
  // This refers into the copy kept in last, so it must not be used after another Single().
  auto& params = *Single().Params();
  EXPECT_EQ(params.at("result"), (Analytics::AnalyticsValue{std::string("win")}));
  EXPECT_EQ(params.at("progress"), (Analytics::AnalyticsValue{int32_t(100)}));
}

// With no LevelStart the start time counts as zero, so the reported time is the whole clock value.
TEST_F(VantorIntegrationManagerTest, AFinishBeforeAnyStartCountsFromTheEpoch) {
  vantor->LevelComplete(0, "s");
  EXPECT_EQ(Single().Params()->at("time"), (Analytics::AnalyticsValue{uint32_t(now)}));
}

// Only NotReachable gives 0. A carrier network counts as connected just like the local network
// used by the other tests.
TEST_F(VantorIntegrationManagerTest, OfflineAdvertisementEventsCarryConnectionZero) {
  engine::platform::SetReachabilityOverride(NetworkReachability::NotReachable);
  vantor->InterstitialAvailable();
  EXPECT_EQ(Single().Params()->at("connection"), (Analytics::AnalyticsValue{int32_t(0)}));
  engine::platform::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
  vantor->RewardedShown("x");
  EXPECT_EQ(Single().Params()->at("connection"), (Analytics::AnalyticsValue{int32_t(1)}));
}

TEST_F(VantorIntegrationManagerTest, CompletedPaymentReportsIdentifierCurrencyPriceAndType) {
  // Builds a chest with a single price entry, where "usd" is the currency and the price a whole
  // number.
  auto make = [](const std::string& ident, int32_t price) {
    auto chest = std::make_shared<ChestStaticData>();
    chest->Ident = ident;
    chest->Price.push_back({ChestPartItemType::Social, "usd", price});
    return chest;
  };
  auto dotted = make("com.tovrik.noads", 2);
  auto plain = make("noads", 5);
  statics->ChestsStatic = {dotted, plain};
  // The shop has to be registered before the frame below runs, because that frame's Start is where
  // the integration manager attaches to the shop's purchase event.
  auto* shop = gm->AddManager<Shop::ShopManager>();
  // Only the integration manager listens, so the grant path of the purchase manager stays out of this test.
  shop->Purchase()->OnBuyCompleted.Remove(shop, &Shop::ShopManager::BuyComplete);
  eng->RunFrames(1);  // Start: the integration manager subscribes to the back-end

  // The event carries a plain pointer; the shared pointers in this test keep the chest alive while
  // it is handled.
  shop->Purchase()->OnBuyCompleted.Raise(dotted.get());
  EXPECT_EQ(Single().Name(), "payment_succeed");
  // The type is what follows the last dot of the identifier, so "com.tovrik.noads" gives "noads"
  // while the full identifier is sent too. The currency "usd" becomes "$" and the whole price 2 is
  // sent as the float 2.0.
  EXPECT_EQ(*last->Params(), (AnalyticsParams{{"inapp_id", std::string("com.tovrik.noads")},
                                              {"currency", std::string("$")},
                                              {"price", 2.0f},
                                              {"inapp_type", std::string("noads")}}));
  // Calls the handler directly with an identifier that has no dot; the whole identifier then
  // serves as the type.
  vantor->OnBuyCompleted(plain.get());
  EXPECT_EQ(Single().Params()->at("inapp_type"), (Analytics::AnalyticsValue{std::string("noads")}));
}

}  // namespace
