// A player's journey through the real scenes: the skin bearer and the rewarded video, the rate-us prompt
// and its answers, interstitials from the configured level, and the shop round trip.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/data/ResourceStaticData.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/Ads/BaseAdsManager.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/Analytics/BaseAnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/ScenesManager.h"
#include "core/ui/UiManager.h"
#include "core/data/TimeUtils.h"
#include "engine/core/Node.h"
#include "engine/scene/Scene.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/core/Character.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/data/RateUsShowTimeConstants.h"
#include "game/tools/LevelRunner.h"
#include "game/ui/RateUsWindow.h"
#include "packages/native_sdk/DesktopNativeSdk.h"
#include "publisher/BuildSettings.h"
#include "publisher/OstrelSDKManager.h"
#include "tests/support/GameTest.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::Managers::ScenesManager;
using ru::tovrik::core::Managers::Ads::AdsManager;
using ru::tovrik::core::UI::UiManager;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::ShopManager;
using ru::tovrik::game::Data::GameDynamicDataContainer;
using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::Data::RateUsShowTimeConstants;
using ru::tovrik::game::Data::SkinType;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::LevelRunResult;
using ru::tovrik::game::tools::TapScript;

// An ad network with an interstitial always ready; the show is reported finished only when the test says.
class ReadyInterstitialNetwork : public ru::tovrik::core::Managers::Ads::BaseAdsManager {
 public:
  int shows = 0;
  bool CanShowInterstitial() override { return true; }
  void ShowInterstitial() override { ++shows; }
};

// Counts the analytics events by name.
class CountingAnalytics : public ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
 public:
  std::map<std::string, int> counts;
  void SendEvent(const ru::tovrik::core::Managers::Analytics::AnalyticsEvent& e) override { ++counts[e.Name()]; }
};

class LevelJourneyTest : public tests::GameTest {
 protected:
  template <class T>
  T* M() {
    return GameManager::instance->GetManager<T>();
  }
  ru::tovrik::game::Data::GameUserData& God() { return M<GameDynamicDataContainer>()->God(); }
  SampleSceneManager& Controller() { return *M<SampleSceneManager>(); }

  // Wins the level at index with its stored solution and leaves its result window open.
  LevelRunResult Win(LevelRunner& runner, int index) {
    LevelRunOptions options;
    options.levelIndex = index;
    options.afterWinSeconds = 0.6;  // the result window fades in
    std::string error;
    auto script = TapScript::LoadSolution(GameStaticDataContainer::Current()->GetLevelByIndex(index)->Ident, error);
    EXPECT_TRUE(script) << error;
    if (script) options.script = *script;
    auto result = runner.Run(options);
    EXPECT_EQ(result.outcome, "win") << "level " << index + 1 << ": " << result.error;
    return result;
  }
  // Taps a window button and waits until the level scene has been placed again.
  bool TapAndWaitForReload(const std::string& path) {
    engine::Node* before = Controller().level();
    if (!tests::TapNode(E(), path)) return false;
    return E().RunUntil([&] { return Controller().level() && Controller().level() != before; }, 6.0);
  }
  int FirstBonusLevel(int from) {
    auto& levels = GameStaticDataContainer::Current()->Levels;
    for (int i = from; i < int(levels.size()); ++i)
      if (levels[size_t(i)]->Bonus()) return i;
    return -1;
  }
  int Count(const LevelRunResult& r, const std::string& name) {
    int n = 0;
    for (const auto& e : r.events) n += e.name == name;
    return n;
  }
};

TEST_F(LevelJourneyTest, SavedBearerOffersTheSkinAndTheRewardDressesTheHeroAndTheNextBearer) {
  ru::tovrik::publisher::BuildSettings::Reset();
  auto& sdk = E().Service<native_sdk::DesktopNativeSdk>();
  native_sdk::NativeSdkOptions sdkOptions;
  sdkOptions.proxyClassName = ru::tovrik::publisher::BuildSettings::Current().SdkProxyClassName;
  sdkOptions.toolsClassName = ru::tovrik::publisher::BuildSettings::Current().SdkToolsClassName;
  sdkOptions.adSeconds = 0.5;
  sdk.Configure(sdkOptions);
  engine::Node::Create("OstrelSDKManager")->AddComponent<ru::tovrik::publisher::OstrelSDKManager>();
  God().SetRateUsShowTime(RateUsShowTimeConstants::DO_NOT_SHOW);

  int bonus = FirstBonusLevel(0);
  ASSERT_GE(bonus, 0);
  auto offered = M<ShopManager>()->GetNextSkin(SkinType::Skin);
  ASSERT_TRUE(offered);
  LevelRunner runner(E());
  auto result = Win(runner, bonus);
  EXPECT_TRUE(result.bearerSaved());
  EXPECT_EQ(result.window, "SkinSavedWindow");
  EXPECT_EQ(God().CurrentLevelIndex(), bonus + 1);

  ASSERT_TRUE(tests::TapNode(E(), "SkinSavedWindow.RewardedButton"));
  ASSERT_TRUE(E().RunUntil([&] { return God().SkinResourceIdent() == offered->Ident; }, 5.0));
  engine::Node* cont = tests::FindNodeByPath("SkinSavedWindow.ContinuePanel");
  ASSERT_TRUE(cont);
  EXPECT_TRUE(cont->activeInHierarchy());

  ASSERT_TRUE(TapAndWaitForReload("SkinSavedWindow.ContinueButton"));
  ASSERT_TRUE(Controller().character());
  ASSERT_TRUE(Controller().character()->SkinResourceStaticData());
  EXPECT_EQ(Controller().character()->SkinResourceStaticData()->Ident, offered->Ident);

  int next = FirstBonusLevel(bonus + 1);
  ASSERT_GE(next, 0);
  LevelRunOptions options;
  options.levelIndex = next;
  options.timeLimit = 0.2;
  runner.Run(options);
  ASSERT_TRUE(Controller().skin());
  auto following = M<ShopManager>()->GetNextSkin(SkinType::Skin);
  ASSERT_TRUE(following);
  EXPECT_NE(following->Ident, offered->Ident);
  ASSERT_TRUE(Controller().skin()->SkinResourceStaticData());
  EXPECT_EQ(Controller().skin()->SkinResourceStaticData()->Ident, following->Ident);
}

TEST_F(LevelJourneyTest, RateUsPromptOpensAtTheConfiguredLevelAndBothAnswersSetTheSchedule) {
  const auto& params = GameStaticDataContainer::Current()->GameParams;
  ASSERT_GE(params.MinLevelIndexToShowRateUs, 1);
  int before = params.MinLevelIndexToShowRateUs - 1;
  LevelRunner runner(E());

  // One level short of the prompt: the next level loads at once.
  if (before > 0) {
    Win(runner, before - 1);
    ASSERT_TRUE(TapAndWaitForReload("WinWindow.NextLevelButton"));
    EXPECT_FALSE(M<UiManager>()->HasWindow<ru::tovrik::game::ui::RateUsWindow>());
  }
  // Reaching the configured level opens the prompt instead of the level; closing it waits for a win.
  Win(runner, before);
  ASSERT_TRUE(tests::TapNode(E(), "WinWindow.NextLevelButton"));
  Seconds(0.6);
  ASSERT_TRUE(M<UiManager>()->HasWindow<ru::tovrik::game::ui::RateUsWindow>());
  ASSERT_TRUE(TapAndWaitForReload("RateUsWindow.CustomCloseButton"));
  EXPECT_EQ(God().RateUsShowTime(), RateUsShowTimeConstants::WAIT_FOR_WIN_AND_UPDATE_TIME);

  // The next win starts the delay: no prompt within it.
  uint32_t winTime = ru::tovrik::core::Utils::TimeUtils::EpochNow();
  Win(runner, before + 1);
  EXPECT_GE(God().RateUsShowTime(), int32_t(winTime + params.RateUsDelay));
  ASSERT_TRUE(TapAndWaitForReload("WinWindow.NextLevelButton"));
  EXPECT_FALSE(M<UiManager>()->HasWindow<ru::tovrik::game::ui::RateUsWindow>());

  // Once due again, rating (below the top) ends the prompts for good and goes on to the level.
  God().SetRateUsShowTime(0);
  Win(runner, before + 2);
  ASSERT_TRUE(tests::TapNode(E(), "WinWindow.NextLevelButton"));
  Seconds(0.6);
  ASSERT_TRUE(tests::TapNode(E(), "RateUsWindow.Star3"));
  ASSERT_TRUE(TapAndWaitForReload("RateUsWindow.RateUsButton"));
  EXPECT_EQ(God().RateUsShowTime(), RateUsShowTimeConstants::DO_NOT_SHOW);
}

TEST_F(LevelJourneyTest, FromTheConfiguredLevelARestartWaitsForTheInterstitial) {
  auto* staticData = GameStaticDataContainer::Current();
  auto& ads = *M<AdsManager>();
  auto* network = ads.AddManager<ReadyInterstitialNetwork>();
  // No start-of-run delay or interval between interstitials in this run.
  staticData->AdsParams.InterstitialStartSessionDelay = 0;
  staticData->AdsParams.InterstitialInterval = 0;
  God().SetRateUsShowTime(RateUsShowTimeConstants::DO_NOT_SHOW);
  int first = staticData->GameParams.MinLevelIndexToShowAds;
  LevelRunner runner(E());

  // Below the configured level the next level loads at once, with no interstitial.
  Win(runner, first - 2);
  ASSERT_TRUE(TapAndWaitForReload("WinWindow.NextLevelButton"));
  EXPECT_EQ(network->shows, 0);

  // At the configured level the reload waits for the network to report the interstitial shown.
  auto won = Win(runner, first - 1);
  engine::Node* attempt = Controller().level();
  ASSERT_TRUE(tests::TapNode(E(), "WinWindow.NextLevelButton"));
  Seconds(1.0);
  EXPECT_EQ(network->shows, 1);
  EXPECT_EQ(Controller().level(), attempt) << "no reload before the interstitial has been shown";
  ads.OnInterstitialShown.Raise();
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 6.0));
  EXPECT_EQ(God().CurrentLevelIndex(), first);
}

TEST_F(LevelJourneyTest, TheShopRoundTripSendsNoNewLevelStart) {
  LevelRunner runner(E());
  LevelRunOptions options;
  options.timeLimit = 0.5;
  auto started = runner.Run(options);
  EXPECT_EQ(Count(started, "level_start"), 1);
  auto* counter = M<ru::tovrik::core::Managers::Analytics::AnalyticsManager>()->AddManager<CountingAnalytics>();

  ASSERT_TRUE(tests::TapNode(E(), "MainUi.ShopButton"));
  ASSERT_TRUE(E().RunUntil([&] { return E().activeScene().name() == "ShopScene"; }, 5.0));
  Seconds(0.5);
  // Back to the level: the shop closes with a forced switch to the level scene.
  ASSERT_TRUE(tests::TapNode(E(), "ShopWindow.CloseButton"));
  ASSERT_TRUE(E().RunUntil([&] { return E().activeScene().name() == "SampleScene" && Controller().level(); }, 5.0));
  EXPECT_EQ(M<ScenesManager>()->GetPreviousState(), "ShopScene");
  EXPECT_EQ(counter->counts["level_start"], 0);
  // A restart of the same level (not through the shop) reports its start again.
  engine::Node* attempt = Controller().level();
  ASSERT_TRUE(tests::TapNode(E(), "MainUi.RestartButton"));
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 5.0));
  EXPECT_EQ(counter->counts["level_start"], 1);
}

}  // namespace

namespace {

TEST_F(LevelJourneyTest, ARestartPendingFromADeathIsDroppedWhenTheSceneReloadsAnotherWay) {
  LevelRunner runner(E());
  LevelRunOptions options;  // no taps: on level 3 the hero dies on the spikes
  options.levelIndex = 2;
  // Level 3 is past the rate-us and advert thresholds: neither may hold the reload back here.
  GameStaticDataContainer::Current()->GameParams.MinLevelIndexToShowRateUs = -1;
  GameStaticDataContainer::Current()->GameParams.MinLevelIndexToShowAds = 1000;
  ASSERT_EQ(runner.Run(options).outcome, "death");
  auto* counter = M<ru::tovrik::core::Managers::Analytics::AnalyticsManager>()->AddManager<CountingAnalytics>();
  engine::Node* attempt = Controller().level();
  // The player restarts before the automatic restart is due.
  ASSERT_TRUE(tests::TapNode(E(), "MainUi.RestartButton"));
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 5.0));
  engine::Node* fresh = Controller().level();
  Seconds(GameStaticDataContainer::Current()->GameParams.DelayBeforeRestartLevel + 2.0);
  EXPECT_EQ(Controller().level(), fresh) << "the fresh attempt is not reloaded by the old death";
  EXPECT_EQ(counter->counts["level_finish"], 1) << "one failure reported, by the restart button";
  EXPECT_EQ(counter->counts["level_start"], 1);
}

}  // namespace

namespace {

// The hero and the skin bearer dying in one attempt end it once: one failure report, one reload, and a
// rate-us prompt that is due opens once (a second restart raised the duplicate-window error).
TEST_F(LevelJourneyTest, TwoDeathsInOneAttemptRestartOnceAndReportOneFailure) {
  int bonus = FirstBonusLevel(0);
  ASSERT_GE(bonus, 0);
  for (bool rateUsDue : {false, true}) {
    SCOPED_TRACE(rateUsDue);
    God().SetCurrentLevelIndex(bonus);
    God().SetRateUsShowTime(rateUsDue ? 0 : -1);
    LevelRunner runner(E());
    LevelRunOptions options;
    options.levelIndex = bonus;
    ASSERT_TRUE(runner.Begin(options)) << runner.result().error;
    Frames(2);
    ASSERT_TRUE(Controller().character() && Controller().skin());
    auto* counter = M<ru::tovrik::core::Managers::Analytics::AnalyticsManager>()->AddManager<CountingAnalytics>();
    int reloads = 0;
    engine::Node* seen = Controller().level();
    Controller().character()->Dead();
    Controller().skin()->Dead();
    for (int frame = 0; frame < 60 * int(GameStaticDataContainer::Current()->GameParams.DelayBeforeRestartLevel + 3); ++frame) {
      Frames(1);
      if (Controller().level() && Controller().level() != seen) {
        ++reloads;
        seen = Controller().level();
      }
    }
    runner.Finish();
    EXPECT_EQ(counter->counts["level_finish"], 1);
    EXPECT_FALSE(log->Contains("already open")) << "no second window of a class";
    if (!rateUsDue) {
      EXPECT_EQ(reloads, 1);
    }
  }
}

}  // namespace
