/*
 * Drives the shop, the rewarded video, the consent and rate-us windows and two small data displays
 * inside a running game. Most tests prepare the player's data, open a window, tap its nodes and
 * then read back the data, the visible parts and the recorded events. The fixture catches opened
 * web addresses in a list, while advertising and rating reports are read from the analytics
 * recorder. Fake ad networks are added to the advertising manager only by the tests that need one;
 * without one, a rewarded request stays waiting. Preparation comes before the opening where a test
 * checks what the window first shows.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/ResourceStaticData.h"
#include "core/data/UserItemData.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/Ads/BaseAdsManager.h"
#include "core/managers/PrivacyManager.h"
#include "core/managers/RateUsManager.h"
#include "core/managers/ScenesManager.h"
#include "core/ui/GDPRWindow.h"
#include "engine/core/Time.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/RewardedManager.h"
#include "game/ShopManager.h"
#include "game/ShopSceneManager.h"
#include "game/core/Character.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/data/ShopData.h"
#include "game/ui/RateUsWindow.h"
#include "game/ui/ResourceCounter.h"
#include "game/ui/UserItemDataRenderer.h"
#include "game/ui/RewardedWindow.h"
#include "game/ui/ShopItem.h"
#include "game/ui/ShopWindow.h"
#include "game/ui/UIExtensions.h"
#include "tests/game/ui/GameUiFixture.h"

using namespace ru::tovrik::game;
using namespace ru::tovrik::game::ui;
using ru::tovrik::core::Managers::Ads::AdsManager;
using ru::tovrik::core::UI::Windows::GDPRWindow;

namespace {

// An ad network whose rewarded video is ready when told; showing pays out at once (through the
// advertising manager's event, as its subscription to the network would).
class FakeRewardedNetwork : public ru::tovrik::core::Managers::Ads::BaseAdsManager {
 public:
  // Starts as false, so a test can begin in the waiting state and flip it later.
  bool ready = false;
  int shows = 0;
  bool CanShowRewarded() override { return ready; }
  void ShowRewarded() override {
    ++shows;
    // The event is raised inside the call, so a ready video has already paid out when the show
    // request returns and tests can check their counters on the next line.
    ru::tovrik::core::GameManager::instance->GetManager<AdsManager>()->OnRewardedShown.Raise();
  }
};

// Adds to the shared UI fixture a record of opened addresses and a filter for advertising events.
class FlowsTest : public gameui::GameUiTest {
 protected:
  void SetUp() override {
    GameUiTest::SetUp();
    // The handler keeps a pointer to this fixture, so it must not stay installed after the test;
    // TearDown removes it before the game is taken down.
    engine::platform::SetOpenUrlHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    engine::platform::SetOpenUrlHandler(nullptr);
    GameUiTest::TearDown();
  }
  std::vector<std::string> AdEvents() {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "video_ads_started:start" is kept, and an event with the same words further in is not.
    // The order of the events is preserved.
    for (auto& e : analytics->events)
      if (e.rfind("video_ads", 0) == 0) out.push_back(e);
    return out;
  }
  // Addresses in the order they were opened. The list grows through the whole test unless the test
  // clears it.
  std::vector<std::string> opened;
};

// --- shop

TEST_F(FlowsTest, ShopShowsOwnershipAndWearsTappedOwnedSkins) {
  const auto& skins = *M<Data::GameStaticDataContainer>()->Shop->GetSkins(Data::SkinType::Skin);
  // Three skins cover the three states: skins[0] is worn, skins[1] owned but not worn, skins[2]
  // locked.
  ASSERT_GE(skins.size(), 3u);
  auto* shop = M<ShopManager>();
  shop->AddSkin(*skins[0]);
  shop->AddSkin(*skins[1]);
  shop->ActivateSkin(*skins[0]);
  engine::Node* w = Open<ShopWindow>();
  engine::Node* items = Part(w, "Items");
  ASSERT_EQ(items->childCount(), skins.size() + 1);  // the hidden template first
  // Skips the template: item(0) is child 1 and shows skins[0].
  auto item = [&](size_t i) { return items->GetChild(i + 1); };
  EXPECT_TRUE(Part(item(0), "Selected")->activeSelf());
  EXPECT_TRUE(Part(item(1), "Unlocked")->activeSelf());
  EXPECT_FALSE(Part(item(1), "Selected")->activeSelf());
  EXPECT_TRUE(Part(item(2), "Locked")->activeSelf());
  EXPECT_FALSE(Part(item(2), "Unlocked")->activeSelf());

  int changes = 0;
  // Subscribed after the skins were added and worn, so the preparation is not counted.
  God().UserDataChangedEvent.Add([&] { ++changes; });
  auto& scroll = *Part(w, "ItemsPanel")->GetComponent<engine::ScrollRect>();
  // Brings the first items to the start of the strip, and the forced update makes their new places
  // current before the taps.
  scroll.SetHorizontalNormalizedPosition(0.0f);
  engine::Canvas::ForceUpdateCanvases();
  // The assertion covers only the delivery of the tap; that it had no effect is shown by the worn
  // skin and by the change count, which is read after the next tap.
  ASSERT_TRUE(tests::TapNode(E(), item(2)));  // locked: nothing
  EXPECT_EQ(God().SkinResourceIdent().value_or(""), skins[0]->Ident);
  ASSERT_TRUE(tests::TapNode(E(), item(0)));  // already worn: no change event
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(tests::TapNode(E(), item(1)));
  EXPECT_EQ(God().SkinResourceIdent().value_or(""), skins[1]->Ident);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Part(item(0), "Selected")->activeSelf());
  EXPECT_TRUE(Part(item(1), "Selected")->activeSelf());
}

TEST_F(FlowsTest, ShopScrollsTheWornSkinToTheMiddleOfTheView) {
  const auto& skins = *M<Data::GameStaticDataContainer>()->Shop->GetSkins(Data::SkinType::Skin);
  // With seven skins, skins[4] has four before it and at least two after it, so it can reach the
  // middle without hitting an end of the strip.
  ASSERT_GE(skins.size(), 7u);
  auto* shop = M<ShopManager>();
  shop->AddSkin(*skins[4]);
  shop->ActivateSkin(*skins[4]);
  engine::Node* w = Ui().OpenWindow<ShopWindow>();
  Seconds(0.7);  // 0.05 s delay, then 0.5 s of scrolling
  auto& scroll = *Part(w, "ItemsPanel")->GetComponent<engine::ScrollRect>();
  // Child 5 is skins[4], because the template takes child 0.
  auto* item = Part(w, "Items")->GetChild(5)->GetComponent<engine::RectTransform>();
  auto view = scroll.viewRect();
  // Corners 0 and 2 lie diagonally opposite, so the mean of their x values is the middle: edges at
  // 100 and 620 give 360.
  float viewCentre = (view->GetWorldCorners()[0].x + view->GetWorldCorners()[2].x) * 0.5f;
  float itemCentre = (item->GetWorldCorners()[0].x + item->GetWorldCorners()[2].x) * 0.5f;
  EXPECT_NEAR(itemCentre, viewCentre, 1.0f);
  // A position strictly between 0 and 1 shows that the item was centred by scrolling and not left
  // at an end of the strip.
  EXPECT_GT(scroll.horizontalNormalizedPosition(), 0.0f);
  EXPECT_LT(scroll.horizontalNormalizedPosition(), 1.0f);
  // The first skin cannot be centred: the strip rests at its start.
  float target = UIExtensions::GetNormalizedPosition(scroll, *Part(w, "Items")->GetChild(1)->GetComponent<engine::RectTransform>(), 0);
  EXPECT_FLOAT_EQ(target, 0.0f);
}

TEST_F(FlowsTest, ScrollTargetOfAListThatFitsIsWhereItIs) {
  engine::Node* w = Ui().OpenWindow<ShopWindow>();
  auto& scroll = *Part(w, "ItemsPanel")->GetComponent<engine::ScrollRect>();
  engine::Node* items = Part(w, "Items");
  // The index is compared before it is lowered: with 8 children it destroys 7 down to 2 and stops,
  // leaving the template and one item. Going down keeps the indexes still to be visited valid
  // while children disappear.
  for (size_t i = items->childCount(); i-- > 2;) engine::DestroyImmediate(items->GetChild(i));  // one item left
  engine::Canvas::ForceUpdateCanvases();
  // Read after the forced update, since removing the items changes the length of the content. No
  // game time passes between opening the window and this line.
  float before = scroll.horizontalNormalizedPosition();
  float target = UIExtensions::GetNormalizedPosition(scroll, *items->GetChild(1)->GetComponent<engine::RectTransform>(), 0);
  EXPECT_FLOAT_EQ(target, before);
  // With nothing to scroll over, even a distance of 100 has to come out as 0.
  EXPECT_FLOAT_EQ(UIExtensions::NormalizeScrollDistance(scroll, 0, 100.0f), 0.0f);
}

TEST_F(FlowsTest, ShopSceneOpensTheShopAndTheCloseGoesBackToTheLevel) {
  M<ru::tovrik::core::Managers::ScenesManager>()->SwitchToScene("ShopScene", false);
  Seconds(1.5);
  ASSERT_EQ(M<ru::tovrik::core::Managers::ScenesManager>()->GetCurrentState(), "ShopScene");
  ASSERT_TRUE(Ui().HasWindow<ShopWindow>());
  EXPECT_NE(M<ShopSceneManager>()->character(), nullptr);
  Seconds(0.5);
  ASSERT_TRUE(tests::TapNode(E(), Part(Ui().GetWindowNode(typeid(ShopWindow)), "CloseButton")));
  // The window is gone as soon as the tap returns, while the change of scene takes further frames;
  // hence the wait before the state is checked.
  EXPECT_FALSE(Ui().HasWindow<ShopWindow>());
  Seconds(1.5);
  EXPECT_EQ(M<ru::tovrik::core::Managers::ScenesManager>()->GetCurrentState(), "SampleScene");
}

TEST_F(FlowsTest, ShopFigureIsTheLevelFigureWearingTheSkinWithItsHat) {
  // A hat is recognised as a direct child of the head that has a mesh renderer; the comparison
  // adds 1 or 0 for each child.
  auto hats = [](ru::tovrik::game::Character* figure) {
    int n = 0;
    for (engine::Node* child : figure->head()->children()) n += child->GetComponent<engine::MeshRenderer>() != nullptr;
    return n;
  };
  const auto& skins = *M<Data::GameStaticDataContainer>()->Shop->GetSkins(Data::SkinType::Skin);
  std::shared_ptr<ru::tovrik::core::Data::Static::ResourceStaticData> hatted;
  for (const auto& skin : skins)
    if (skin->Ident == "Skin.Red") hatted = skin;
  ASSERT_TRUE(hatted);
  auto* shop = M<ShopManager>();
  // The skin is only added, not worn, so the figure appears in its default skin and the first
  // count is 0.
  shop->AddSkin(*hatted);
  M<ru::tovrik::core::Managers::ScenesManager>()->SwitchToScene("ShopScene", false);
  Seconds(1.5);
  ASSERT_TRUE(M<ShopSceneManager>()->character());
  auto* figure = M<ShopSceneManager>()->character()->GetComponent<ru::tovrik::game::Character>();
  ASSERT_TRUE(figure) << "the shop shows the level figure, not a stand-in";
  EXPECT_EQ(hats(figure), 0) << "the default skin has no hat";

  // The figure already standing in the scene must follow the change: its record and hat are
  // checked without letting a frame pass or reopening the shop.
  shop->ActivateSkin(*hatted);
  ASSERT_TRUE(figure->SkinResourceStaticData());
  EXPECT_EQ(figure->SkinResourceStaticData()->Ident, "Skin.Red");
  EXPECT_EQ(hats(figure), 1);
  shop->ActivateSkin(*skins[0]);
  Seconds(0.05);  // the old hat goes at the end of the frame
  EXPECT_EQ(hats(figure), 0) << "changing skins takes the hat off again";

  // Two seconds give a figure without ground under it time to fall, which the height check would
  // show.
  Seconds(2.0);
  EXPECT_FALSE(figure->IsDead()) << "it stands on the podium";
  EXPECT_GT(figure->characterController()->position().y, 0.0f);
}

// --- rewarded flow

TEST_F(FlowsTest, RewardedVideoReadyAtOnce) {
  auto* network = M<AdsManager>()->AddManager<FakeRewardedNetwork>();
  network->ready = true;
  auto* rewarded = M<RewardedManager>();
  int shown = 0, failed = 0;
  rewarded->OnRewardedShown.Add([&] { ++shown; });
  rewarded->OnRewardedFailed.Add([&] { ++failed; });
  rewarded->ShowRewarded("skin");
  // The whole sequence is compared, so a missing, repeated or misplaced report fails. It is read
  // right after the call, with no frames in between.
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"video_ads_available:available", "video_ads_started:start",
                                                  "video_ads_watch:watched"}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(Ui().HasWindow<RewardedWindow>());
}

TEST_F(FlowsTest, RewardedShowDropsListenersLeftOnTheNetworksEvent) {
  auto* network = M<AdsManager>()->AddManager<FakeRewardedNetwork>();
  network->ready = true;
  // A listener of an earlier, abandoned show would pay out a second time.
  int stale = 0;
  M<AdsManager>()->OnRewardedShown.Add([&] { ++stale; });
  // This listener sits on the rewarded manager's own event, which has to survive the show; the one
  // above sits on the advertising manager's event, which has to be emptied before the video pays
  // out.
  int shown = 0;
  M<RewardedManager>()->OnRewardedShown.Add([&] { ++shown; });
  M<RewardedManager>()->ShowRewarded("skin");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(stale, 0);
}

TEST_F(FlowsTest, RewardedVideoBecomesReadyWhileWaitingEvenWithTimeStopped) {
  auto* network = M<AdsManager>()->AddManager<FakeRewardedNetwork>();
  auto* rewarded = M<RewardedManager>();
  int shown = 0;
  rewarded->OnRewardedShown.Add([&] { ++shown; });
  // Stops game time, so waiting that counted scaled time would never notice that the video became
  // ready.
  engine::Time::SetTimeScale(0.0f);
  rewarded->ShowRewarded("skin");
  // The event list below proves that this call is ignored: it holds a single "not_available"
  // report.
  rewarded->ShowRewarded("skin");  // already waiting: nothing more
  EXPECT_TRUE(rewarded->waiting());
  EXPECT_TRUE(Ui().HasWindow<RewardedWindow>());
  Seconds(1.0);
  network->ready = true;
  Seconds(0.15);  // the next poll on real time
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(rewarded->waiting());
  EXPECT_FALSE(Ui().HasWindow<RewardedWindow>());
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"video_ads_available:not_available", "video_ads_started:start",
                                                  "video_ads_watch:watched"}));
  // The time scale is global and would slow down later tests. The checks above are all EXPECTs,
  // which do not leave the test on failure, so this line is still reached.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(FlowsTest, ClosingTheWaitingWindowGivesUp) {
  for (const char* button : {"CancelButton", "CustomCloseButton"}) {
    // Both rounds share one recorder; without clearing it, the second would also see the report of
    // the first.
    analytics->events.clear();
    auto* rewarded = M<RewardedManager>();
    int shown = 0, failed = 0;
    // The handles are kept because the listeners refer to counters that live for one round only.
    // They are removed at the end of the round, before the second button raises the same events.
    auto a = rewarded->OnRewardedShown.Add([&] { ++shown; });
    auto b = rewarded->OnRewardedFailed.Add([&] { ++failed; });
    rewarded->ShowRewarded("skin");  // no network in this game: never ready
    Seconds(0.5);
    ASSERT_TRUE(tests::TapNode(E(), Part(Ui().GetWindowNode(typeid(RewardedWindow)), button))) << button;
    Seconds(0.12);
    EXPECT_EQ(failed, 1) << button;
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(rewarded->waiting());
    // Giving up reports neither a start nor a watched video, only that none was available.
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"video_ads_available:not_available"}));
    rewarded->OnRewardedShown.Remove(a);
    rewarded->OnRewardedFailed.Remove(b);
    // The next round opens the same window class again, so the closed one gets half a second
    // first.
    Seconds(0.5);
  }
}

// --- consent

TEST_F(FlowsTest, ConsentWindowShowsTheLinksOpensTheDocumentsAndAccepts) {
  engine::Node* w = Open<GDPRWindow>();
  auto& params = M<ru::tovrik::core::Data::Static::StaticDataContainer>()->PrivacyParams;
  const std::string& description = Part(w, "Description")->GetComponent<engine::Text>()->text;
  EXPECT_NE(description.find(params.PrivacyPolicyURL), std::string::npos) << description;
  EXPECT_NE(description.find(params.TermsOfServiceURL), std::string::npos) << description;

  // Opening a document leaves the window in place: the later taps still use the same window node.
  ASSERT_TRUE(Tap(w, "PrivacyPolicyButton"));
  ASSERT_TRUE(Tap(w, "TermsOfServiceButton"));
  // The two sources differ: the privacy button opens the publisher's page, while the description
  // above shows the address from the privacy parameters.
  EXPECT_EQ(opened, (std::vector<std::string>{ru::tovrik::core::PrivacyManager::PublisherPrivacyPageUrl(),
                                              params.TermsOfServiceURL}));
  auto* privacy = M<ru::tovrik::core::PrivacyManager>();
  int changed = 0;
  // Subscribed after the document taps, so the single change counted belongs to the accept button.
  privacy->OnChanged.Add([&] { ++changed; });
  ASSERT_TRUE(Tap(w, "AcceptButton"));
  EXPECT_TRUE(privacy->Accepted());
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(Ui().HasWindow<GDPRWindow>());
}

// --- rate us

TEST_F(FlowsTest, RateUsStarsFollowTheLastTap) {
  engine::Node* w = Open<RateUsWindow>();
  auto* window = w->GetComponent<RateUsWindow>();
  // Draws the five toggles as text: a rating of 3 reads "***..", so one comparison checks both the
  // lit and the unlit stars.
  auto stars = [&] {
    std::string on;
    for (int i = 1; i <= 5; ++i) on += Part(w, "Star" + std::to_string(i))->GetComponent<engine::Toggle>()->isOn ? '*' : '.';
    return on;
  };
  EXPECT_EQ(stars(), ".....");
  EXPECT_FALSE(Part(w, "RateUsButtonContainerAnimation")->activeSelf());
  ASSERT_TRUE(Tap(w, "Star3"));
  EXPECT_EQ(stars(), "***..");
  EXPECT_TRUE(Part(w, "RateUsButtonContainerAnimation")->activeSelf());
  // A lower star must also switch off the ones above it, here 2 and 3.
  ASSERT_TRUE(Tap(w, "Star1"));
  EXPECT_EQ(stars(), "*....");
  ASSERT_TRUE(Tap(w, "Star1"));  // tapping a lit star keeps it lit
  EXPECT_EQ(stars(), "*....");
  EXPECT_EQ(window->currentRating(), 1);
}

TEST_F(FlowsTest, RateUsExitsSetTheSchedule) {
  // A show time of 0 beforehand is reported as "first_open" and 1000 as "reopening". The last
  // number of the report is the rating, 0 for a plain close. Afterwards the show time is -1 once
  // rated and -2 once closed.
  struct Case {
    const char* name;
    int32_t showTimeBefore;
    std::vector<const char*> taps;
    std::string report;
    int32_t showTimeAfter;
    bool storeOpened;
  } cases[] = {
      {"rate 5", 0, {"Star5", "RateUsButton"}, "rate_us:first_open:5", -1, true},
      {"rate 3", 0, {"Star3", "RateUsButton"}, "rate_us:first_open:3", -1, false},
      {"close", 0, {"CustomCloseButton"}, "rate_us:first_open:0", -2, false},
      {"close again later", 1000, {"CustomCloseButton"}, "rate_us:reopening:0", -2, false},
  };
  for (auto& c : cases) {
    analytics->events.clear();
    opened.clear();
    // Set again for each row, since the row before left -1 or -2 behind.
    God().SetRateUsShowTime(c.showTimeBefore);
    engine::Node* w = Open<RateUsWindow>();
    for (const char* tap : c.taps) ASSERT_TRUE(Tap(w, tap)) << c.name << " " << tap;
    EXPECT_FALSE(Ui().HasWindow<RateUsWindow>()) << c.name;
    std::vector<std::string> rate;
    for (auto& e : analytics->events)
      if (e.rfind("rate_us", 0) == 0) rate.push_back(e);
    EXPECT_EQ(rate, std::vector<std::string>{c.report}) << c.name;
    EXPECT_EQ(God().RateUsShowTime(), c.showTimeAfter) << c.name;
    // Only five stars lead to the store; three stars and closing must leave the list empty.
    EXPECT_EQ(opened, c.storeOpened ? std::vector<std::string>{"market://details?id=ru.tovrik.game"}
                                    : std::vector<std::string>{})
        << c.name;
    Seconds(1.5);  // the level reload
  }
}

// An ad network with an interstitial always ready.
class ReadyInterstitialNetwork : public ru::tovrik::core::Managers::Ads::BaseAdsManager {
 public:
  int shows = 0;
  bool CanShowInterstitial() override { return true; }
  // Only counts and does not report the end of the advertisement, so the test has to raise that
  // event itself.
  void ShowInterstitial() override { ++shows; }
};

TEST_F(FlowsTest, FiveStarsReloadWithoutTheInterstitialThatOtherRatingsGetTo) {
  auto* staticData = Data::GameStaticDataContainer::Current();
  // Zero delay, zero interval and the lowest level that shows advertisements remove the other
  // reasons for holding an interstitial back, which leaves the rating to decide.
  staticData->AdsParams.InterstitialStartSessionDelay = 0;
  staticData->AdsParams.InterstitialInterval = 0;
  God().SetCurrentLevelIndex(staticData->GameParams.MinLevelIndexToShowAds);
  auto* network = M<AdsManager>()->AddManager<ReadyInterstitialNetwork>();
  for (auto [star, shows] : {std::pair{"Star5", 0}, std::pair{"Star3", 1}}) {
    network->shows = 0;
    God().SetRateUsShowTime(0);
    engine::Node* w = Open<RateUsWindow>();
    ASSERT_TRUE(Tap(w, star));
    ASSERT_TRUE(Tap(w, "RateUsButton"));
    EXPECT_EQ(network->shows, shows) << star;
    // Stands for the end of the advertisement, since the fake network does not announce it. It is
    // raised in both rounds, also after five stars, where nothing was shown.
    M<AdsManager>()->OnInterstitialShown.Raise();
    Seconds(1.5);  // the level reload
  }
}

TEST_F(FlowsTest, RateUsWithoutAStarWarnsAndStays) {
  engine::Node* w = Open<RateUsWindow>();
  EXPECT_FALSE(Part(w, "Warning")->activeSelf());
  // Without a star the button is not an exit: the window stays and the show time keeps its 0.
  ASSERT_TRUE(Tap(w, "RateUsButton"));
  EXPECT_TRUE(Part(w, "Warning")->activeSelf());
  EXPECT_TRUE(Ui().HasWindow<RateUsWindow>());
  EXPECT_EQ(God().RateUsShowTime(), 0);
  ASSERT_TRUE(Tap(w, "Star3"));
  EXPECT_FALSE(Part(w, "Warning")->activeSelf()) << "the hint goes once a star is picked";
}

// Needs no running game, because the address is built from the identifier alone. The marker word
// counts at any place in the identifier, but only all in lower or all in upper case; with just a
// capital first letter the ordinary store is used.
TEST(RateUsStore, StoreAddressFollowsTheIdentifier) {
  using TovrikCore::Scripts::ru::tovrik::core::Managers::Rate::RateUsManager;
  EXPECT_EQ(RateUsManager::StoreUrl("com.studio.game.huawei"), "appmarket://details?id=com.studio.game.huawei");
  EXPECT_EQ(RateUsManager::StoreUrl("com.studio.HUAWEI.game"), "appmarket://details?id=com.studio.HUAWEI.game");
  EXPECT_EQ(RateUsManager::StoreUrl("com.studio.Huawei"), "market://details?id=com.studio.Huawei");
}

// --- counters

TEST_F(FlowsTest, ResourceCounterShowsAndHidesOnZero) {
  engine::Node* holder = engine::Node::Create("Counter");
  auto* label = holder->AddComponent<engine::Text>();
  // The holder is switched off while the counter is added and filled in, so it first becomes
  // active with its label, resource and flag already set.
  holder->SetActive(false);
  auto* counter = holder->AddComponent<ResourceCounter>();
  counter->Field = label;
  counter->ResourceIdent = "Coins";
  counter->HideOnZero = true;
  God().SetResourceAmount("Coins", 3);
  holder->SetActive(true);
  EXPECT_EQ(label->text, "3");
  God().SetResourceAmount("Coins", 0);
  EXPECT_FALSE(holder->activeSelf());
  God().SetResourceAmount("Coins", 5);
  EXPECT_FALSE(holder->activeSelf());  // a hidden counter stays hidden
  // Switching the holder on reads the amount afresh, so the 5 set while it was hidden appears
  // without another change.
  holder->SetActive(true);
  EXPECT_EQ(label->text, "5");

  // The flag is changed on a live counter, and the next amount must already follow it: zero is now
  // shown as "0".
  counter->HideOnZero = false;
  God().SetResourceAmount("Coins", 0);
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_EQ(label->text, "0");
}

TEST_F(FlowsTest, UserItemEntryShowsTheAmountInCountAndTheRecordsIcon) {
  using ru::tovrik::core::Data::Dynamic::User::UserItemData;
  engine::Node* entry = engine::Node::Create("Entry");
  auto* icon = engine::Node::Create("Icon", entry)->AddComponent<engine::Image>();
  // Count sits one level deeper, under Plate, so the renderer has to search below the entry's
  // direct children to find it.
  auto* count = engine::Node::Create("Count", engine::Node::Create("Plate", entry))->AddComponent<engine::Text>();
  auto* renderer = entry->AddComponent<UserItemDataRenderer>();
  renderer->SetData(std::make_shared<UserItemData>(
      ru::tovrik::core::Data::Static::ChestPartItemType::Resource, "Coins", 250));
  EXPECT_EQ(count->text, "250");
  // Only the presence of an icon is checked, so the test does not depend on which picture the
  // record names.
  EXPECT_FALSE(icon->sprite.empty());
  // Data of another kind leaves the entry as it was.
  renderer->SetData(std::make_shared<std::string>("not an item"));
  EXPECT_EQ(count->text, "250");
}

}  // namespace
