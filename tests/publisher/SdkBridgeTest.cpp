// The SDK bridge: cool-downs on game time, the tips phase, messages, missing proxy and debug package,
// end to end with the desktop SDK emulation.
#include "tests/publisher/SdkBridgeFixture.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/DesktopOverlay.h"

namespace publisher_test {
namespace {

TEST_F(SdkBridgeTest, InterstitialPassesOncePerMinuteOfGameTime) {
  Bridge* bridge = MakeBridge();
  engine->RunFrames(1);
  bridge->ShowInterstitial("pos");
  EXPECT_EQ(Count("showInterstitialAd"), 1u) << "the first request passes at once";
  engine->RunFor(10.0);
  bridge->ShowInterstitial("pos");
  EXPECT_EQ(Count("showInterstitialAd"), 1u);
  // 10 + 50.5 = 60.5 s since the first advertisement, just past the one-minute gap; the request at
  // 10 s was dropped and did not restart the count.
  engine->RunFor(50.5);
  bridge->ShowInterstitial("pos");
  EXPECT_EQ(Count("showInterstitialAd"), 2u);
  EXPECT_EQ(sdk->CallsOf("showInterstitialAd")[1].args, std::vector<std::string>{"pos"});
}

// The cool-down is 180 s of game time and also runs from launch. The clock stands at 30 s, then at
// 30 + 200 x 0.5 = 130 s, which is still too early, and then at 130 + 90 = 220 s, when the video
// passes. Counted in real time, the second request at 230 s would have passed already.
TEST_F(SdkBridgeTest, FullScreenVideoWaitsForItsCoolDownOnGameTime) {
  Bridge* bridge = MakeBridge();
  engine->RunFor(30.0);
  bridge->ShowFullReward("ignored", nullptr, nullptr);
  engine->RunFrames(2);
  EXPECT_EQ(Count("fullRewardAd"), 0u) << "30 s after launch";

  // Half speed: 180 s of game time take 360 s of real time.
  engine::Time::SetTimeScale(0.5f);
  engine->RunFor(200.0);
  bridge->ShowFullReward("ignored", nullptr, nullptr);
  EXPECT_EQ(Count("fullRewardAd"), 0u) << "the cool-down counts game time";
  engine::Time::SetTimeScale(1.0f);
  engine->RunFor(90.0);
  bridge->ShowFullReward("ignored", nullptr, nullptr);
  ASSERT_EQ(Count("fullRewardAd"), 1u);
  EXPECT_EQ(sdk->CallsOf("fullRewardAd")[0].args, std::vector<std::string>{"2"}) << "the position is not passed on";
  EXPECT_FALSE(bridge->IsCd);
  engine->RunFor(100.0);
  bridge->ShowFullReward("ignored", nullptr, nullptr);
  EXPECT_EQ(Count("fullRewardAd"), 1u) << "dropped, not queued";
  // Now 200 s after the video, so the cool-down is over; a request that had been queued would show
  // up here.
  engine->RunFor(100.0);
  EXPECT_EQ(Count("fullRewardAd"), 1u);
}

TEST_F(SdkBridgeTest, TipsPhaseDelaysTheVideoByFourSecondsAndHidesTheTips) {
  Bridge* bridge = MakeBridge();
  bridge->IsShowLoadTips = true;
  // Shortened from the usual cool-down so that the 1.5 s below are enough to get a request
  // through.
  bridge->FullCdTime = 1.0f;
  auto* tips = engine::Node::Create("LoadTips");
  // The bridge finds the tips by these names, the child "BG" of "LoadTips", and keeps the child in
  // AdTips.
  auto* bg = engine::Node::Create("BG", tips);
  engine->RunFor(1.5);
  bridge->ShowFullReward("", nullptr, nullptr);
  EXPECT_TRUE(Bridge::isFullShowTime);
  EXPECT_EQ(bridge->AdTips.Get(), bg);
  engine->RunFor(1.1);
  EXPECT_FALSE(bg->activeSelf()) << "hidden after 1 s";
  bg->SetActive(true);  // whatever shows the tips may show them again
  // 1.1 + 2.8 = 3.9 s into the tips phase, just short of the video at 4 s; the next 0.2 s lead
  // across that mark.
  engine->RunFor(2.8);
  EXPECT_EQ(Count("fullRewardAd"), 0u);
  EXPECT_TRUE(bg->activeSelf());
  engine->RunFor(0.2);
  EXPECT_EQ(Count("fullRewardAd"), 1u);
  // The tips are hidden a second time when the video starts, so having been shown again in between
  // does not leave them over it.
  EXPECT_FALSE(bg->activeSelf());
  EXPECT_FALSE(Bridge::isFullShowTime);
}

TEST_F(SdkBridgeTest, RewardedVideoRewardsThroughTheNativeMessage) {
  Bridge* bridge = MakeBridge();
  int rewards = 0, resumes = 0;
  bridge->ShowReward("", [&] { ++rewards; }, nullptr);
  bridge->ShowFullReward("", [&] { ++resumes; }, nullptr);  // sets the resume action only (cool-down)
  EXPECT_EQ(Count("showRewardAd"), 1u);
  ASSERT_TRUE(sdk->adOnScreen());
  EXPECT_EQ(sdk->adOnScreen()->kind, "reward");
  // The emulated video is set to 5 s in the fixture: 4.9 s is just before its end, and 0.2 s more
  // is just after.
  engine->RunFor(4.9);
  EXPECT_EQ(rewards, 0) << "the video plays for 5 s of real time";
  engine->RunFor(0.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(bridge->message.function, "onAdSuccess");
  EXPECT_EQ(bridge->message.callbackObj, Bridge::CALLBACK_OBJ_REWARD);
  EXPECT_EQ(resumes, 2) << "every message through NativeCallGame resumes the music";
  EXPECT_FALSE(sdk->adOnScreen());
}

TEST_F(SdkBridgeTest, AdvertisementsShowOnTheDesktopOverlayAndCanBeClosed) {
  Bridge* bridge = MakeBridge();
  auto& overlay = engine->Service<engine::DesktopOverlay>();
  int rewards = 0;
  bridge->ShowReward("", [&] { ++rewards; }, nullptr);
  engine->RunFrames(2);
  ASSERT_TRUE(overlay.TopPanel());
  EXPECT_EQ(overlay.TopPanel()->title, "Rewarded video");
  EXPECT_GT(overlay.TopPanel()->secondsLeft, 4.0);
  // The countdown comes first, as in real advertisements: no close button for the first seconds.
  EXPECT_FALSE(overlay.TopPanel()->closable);
  EXPECT_FALSE(overlay.PressClose());
  // Stops 0.3 s before the close button is due; the 0.5 s further down then lead about 0.2 s past
  // that moment.
  engine->RunFor(sdk->options().closeAfterSeconds - 0.3);
  EXPECT_FALSE(overlay.PressClose());
  EXPECT_FALSE(sdk->adOnScreen()->closable);
  engine->RunFor(0.5);
  EXPECT_TRUE(sdk->adOnScreen()->closable);
  ASSERT_TRUE(overlay.PressClose());
  engine->RunFrames(2);  // the SDK answers in the next frame, the bridge gets it in the one after
  EXPECT_FALSE(overlay.HasPanel());
  EXPECT_EQ(bridge->message.function, "onAdFailed") << "a skipped rewarded video gives no reward";
  EXPECT_EQ(rewards, 0);

  // Outlasts the cool-down of the full-screen video, which would otherwise refuse the request.
  engine->RunFor(200.0);
  bridge->ShowFullReward("", nullptr, nullptr);
  engine->RunFrames(2);
  ASSERT_TRUE(overlay.TopPanel());
  EXPECT_EQ(overlay.TopPanel()->title, "Full-screen video");
  EXPECT_FALSE(overlay.PressClose());
  engine->RunFor(sdk->options().closeAfterSeconds + 0.2);
  ASSERT_TRUE(overlay.PressClose());
  engine->RunFrames(2);  // the SDK answers in the next frame, the bridge gets it in the one after
  // Closing a full-screen video early still counts as success, unlike the rewarded video above,
  // which reports a failure.
  EXPECT_EQ(bridge->message.function, "onAdSuccess");
  EXPECT_FALSE(overlay.HasPanel());
}

TEST_F(SdkBridgeTest, FailedOrUnavailableVideoGivesNoReward) {
  Bridge* bridge = MakeBridge();
  int rewards = 0;
  for (auto mode : {native_sdk::AdsMode::Unavailable, native_sdk::AdsMode::Fail}) {
    sdk->SetAdsMode(mode);
    bridge->ShowReward("", [&] { ++rewards; }, nullptr);
    // Longer than the 5 s video, so a failure that is only reported at its end has arrived as
    // well.
    engine->RunFor(6.0);
    EXPECT_EQ(bridge->message.function, "onAdFailed");
    EXPECT_TRUE(Bridge::RewardAction) << "the reward action stays set";
  }
  EXPECT_EQ(rewards, 0);
}

// The reward action is not used up by a message: the same text sent twice pays twice, and only
// clearing RewardAction stops it.
TEST_F(SdkBridgeTest, MessagesRunTheRewardEachTimeAndBadMessagesChangeNothing) {
  Bridge* bridge = MakeBridge();
  int rewards = 0;
  bridge->ShowReward("", [&] { ++rewards; }, nullptr);
  const std::string reward = R"({"function":"onReward","message":"m","position":"p","callbackObj":2})";
  EXPECT_TRUE(bridge->AndroidCallGame(reward));
  EXPECT_TRUE(bridge->AndroidCallGame(reward));
  EXPECT_EQ(rewards, 2);
  EXPECT_EQ(bridge->message.position, "p");

  engine::Log::SetConsoleEnabled(false);
  // Covers empty text, text that is not JSON, JSON that is not an object, fields of the wrong
  // type, a number too large for an integer and an object that is never closed. Each must be
  // refused as a whole, before the stored message or the reward is touched.
  for (const char* bad : {"", "not json", "[1,2]", "\"onReward\"", R"({"function":7})",
                          R"({"function":"onReward","callbackObj":"2"})", R"({"function":"onReward","callbackObj":1e30})",
                          R"({"function":"onReward")"}) {
    EXPECT_FALSE(bridge->NativeCallGame(bad)) << bad;
  }
  engine::Log::SetConsoleEnabled(true);
  EXPECT_EQ(rewards, 2);
  EXPECT_EQ(bridge->message.position, "p") << "a bad message leaves the stored one";

  // Unknown functions and no reward action: nothing happens.
  EXPECT_TRUE(bridge->AndroidCallGame(R"({"function":"somethingNew"})"));
  Bridge::RewardAction = nullptr;
  // Still true: the message itself is valid, there is just no action to run.
  EXPECT_TRUE(bridge->AndroidCallGame(reward));
  EXPECT_EQ(rewards, 2);
}

TEST_F(SdkBridgeTest, DebugPackageOnlyLogsIn) {
  Bridge* bridge = MakeBridge(true);
  // Gets past the cool-downs first, so that the silence below comes from the debug flag and not
  // from a request made too early.
  engine->RunFor(200.0);
  int rewards = 0;
  bridge->ShowBanner("b");
  bridge->ShowInterstitial("i");
  bridge->ShowReward("r", [&] { ++rewards; }, nullptr);
  bridge->ShowFullReward("f", nullptr, nullptr);
  bridge->Permissions();
  bridge->GameQuit();
  bridge->Login();
  engine->RunFor(10.0);
  ASSERT_EQ(sdk->calls().size(), 1u);
  EXPECT_EQ(sdk->calls()[0].method, "Login");
  EXPECT_TRUE(sdk->toasts().empty());
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(engine->quitRequested());
}

TEST_F(SdkBridgeTest, AnswersReachTheBridgeByItsObjectName) {
  MakeBridge();
  // Messages are delivered by object name in the next frame. The second one names an object that
  // does not exist; had it reached the bridge, the stored position would be "y".
  engine::platform::JavaBridge::SendMessageToGame("OstrelSDKManager", "NativeCallGame", R"({"function":"onAdSuccess","position":"x"})");
  engine::platform::JavaBridge::SendMessageToGame("SomeoneElse", "NativeCallGame", R"({"function":"onAdSuccess","position":"y"})");
  engine::Log::SetConsoleEnabled(false);
  engine->RunFrames(1);
  engine::Log::SetConsoleEnabled(true);
  EXPECT_EQ(Bridge::Instance()->message.position, "x");
}

TEST_F(SdkBridgeTest, BridgeSurvivesSceneChangesAndClearsItsInstance) {
  Bridge* bridge = MakeBridge();
  EXPECT_EQ(Bridge::Instance(), bridge);
  // Living in the persistent scene is what carries the bridge through a scene change.
  EXPECT_EQ(bridge->node()->scene(), &engine->persistentScene());
  engine::DestroyImmediate(bridge->node());
  EXPECT_EQ(Bridge::Instance(), nullptr);
}

TEST_F(SdkBridgeTest, BackKeyLeavesThroughTheSdkOnAndroidOnly) {
  Bridge* bridge = MakeBridge();
  auto& input = engine->Service<engine::Input>();
  // Press and release each get a frame of their own, so the next call is seen as a new key press.
  auto pressBack = [&] {
    input.QueueKey(engine::KeyCode::Escape, true);
    engine->RunFrames(1);
    input.QueueKey(engine::KeyCode::Escape, false);
    engine->RunFrames(1);
  };
  pressBack();
  EXPECT_EQ(Count("exitGame"), 0u) << "desktop: escape is the game's own";
  engine::platform::SetRunningOnAndroid(true);
  pressBack();
  EXPECT_EQ(Count("exitGame"), 1u);
  EXPECT_TRUE(engine->quitRequested()) << "the SDK handles leaving";
  // Set on a bridge that is already running, so the flag has to be read at each key press.
  bridge->isDebugPackage = true;
  pressBack();
  EXPECT_EQ(Count("exitGame"), 1u) << "a debug package does nothing";
  // The switch is global; it goes back to the value of this build so that later tests see the real
  // platform.
  engine::platform::SetRunningOnAndroid(engine::platform::kRunningOnAndroid);
}

class SdkBridgeWithoutProxyTest : public SdkBridgeTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the flag is in place when the SDK
  // options are made.
  SdkBridgeWithoutProxyTest() { withProxy = false; }
};

TEST_F(SdkBridgeWithoutProxyTest, RequestsAreSkippedAndRewardedShowsTheToast) {
  Bridge* bridge = MakeBridge();
  EXPECT_FALSE(bridge->HasProxy());
  engine->RunFor(200.0);
  bridge->ShowBanner("");
  bridge->ShowInterstitial("");
  bridge->ShowFullReward("", nullptr, nullptr);
  bridge->Permissions();
  bridge->Login();
  // Of the requests here only this one answers the player without a proxy; the others are dropped
  // silently, which the single toast and the single runOnUiThread call confirm.
  bridge->ShowReward("", [] {}, nullptr);
  EXPECT_TRUE(sdk->toasts().empty()) << "the toast is made on the UI thread, not inside the call";
  engine->RunFor(0.1);
  EXPECT_EQ(engine->Service<engine::DesktopOverlay>().toastOnScreen(), "暂无广告！");
  // Longer than the toast's 3.5 s, so it has left the screen, while the emulation's own list of
  // toasts still holds it.
  engine->RunFor(5.0);
  EXPECT_EQ(Count("showBannerAd") + Count("showInterstitialAd") + Count("fullRewardAd") + Count("Login"), 0u);
  EXPECT_EQ(sdk->toasts(), std::vector<std::string>{"暂无广告！"});
  EXPECT_EQ(engine->Service<engine::DesktopOverlay>().toastOnScreen(), "") << "a long toast lasts 3.5 s";
  EXPECT_EQ(Count("runOnUiThread"), 1u);
  EXPECT_TRUE(Bridge::RewardAction) << "the reward action is kept even without a proxy";
}

}  // namespace
}  // namespace publisher_test
