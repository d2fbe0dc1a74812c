// The start scene as authored: health notice, first-launch agreement and permission panels, the bridge
// calls in order, the loading bar's labels and the release of the game scene; and a later launch.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "packages/crash_reporter/CrashReporter.h"
#include "publisher/DesktopSdk.h"
#include "publisher/OstrelSDKManager.h"
#include "publisher/UserInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::publisher::OstrelSDKManager;
using ru::tovrik::publisher::UserInfo;

class StartSceneTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    tests::EngineTest::SetUp();
    sdk = &ru::tovrik::publisher::InstallDesktopSdk(E());
  }
  void TearDown() override {
    crash_reporter::CrashReporter::Shutdown();
    tests::EngineTest::TearDown();
  }
  void LoadStart() {
    ASSERT_TRUE(E().scenes().LoadSceneNow(E().scenes().NameOfBuildIndex(0)));
    info = tests::FindNodeByPath("StartScene")->GetComponent<UserInfo>();
    ASSERT_TRUE(info);
    WatchBar();
  }
  engine::Node* N(const std::string& path) { return tests::FindNodeByPath(path); }
  bool Shown(const std::string& path) {
    engine::Node* n = N(path);
    return n && n->activeInHierarchy();
  }
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (auto& c : sdk->calls())
      if (c.method == "Login" || c.method == "Permissions") out.push_back(c.method);
    return out;
  }
  // Runs frames until the bar has released the game scene and the game scene has replaced it; returns the
  // bar's label of every frame since it started (recorded after each frame's updates, so none is missed).
  std::vector<std::string> RunBar() {
    engine::Ref<UserInfo> alive(info);
    std::shared_ptr<engine::AsyncOperation> operation = info->async;
    for (int i = 0; i < 120 && !(operation && operation->allowSceneActivation); ++i) Frames(1);
    EXPECT_TRUE(operation && operation->allowSceneActivation) << "the bar releases the game scene";
    // Up to the takeover the labels keep being recorded: a bar that still moved would add one past "100%".
    EXPECT_TRUE(E().RunUntil([&] { return !alive; }, 10.0)) << "the game scene takes over, the bar goes";
    return labels;
  }
  void WatchBar() {
    engine::Ref<engine::Text> label(info->sliderText.Get());
    engine::Ref<engine::Slider> bar(info->slider.Get());
    engine::Ref<UserInfo> alive(info);
    E().AddPhaseCallback(engine::FramePhase::AfterUpdate, 0, [this, label, bar, alive] {
      if (!alive || alive->curentNum <= 0.0f || !label) return;  // from the first step of the bar
      if (labels.empty() || labels.back() != label->text) labels.push_back(label->text);
      lastValue = bar ? bar->value : -1.0f;
    });
  }
  void ExpectBarCountsToTheRelease(const std::vector<std::string>& labels) {
    ASSERT_EQ(labels.size(), 50u) << "2 per frame: 49 frames of percentages, then 100%";
    EXPECT_EQ(labels.front(), "加载：2%");
    EXPECT_EQ(labels[48], "加载：98%");
    EXPECT_EQ(labels.back(), "100%");
    for (size_t i = 0; i + 1 < labels.size(); ++i) EXPECT_EQ(labels[i], "加载：" + std::to_string(2 * (i + 1)) + "%");
    EXPECT_FLOAT_EQ(lastValue, 1.0f);
  }
  std::vector<std::string> labels;
  float lastValue = 0.0f;

  native_sdk::DesktopNativeSdk* sdk = nullptr;
  UserInfo* info = nullptr;
};

TEST_F(StartSceneTest, IsTheFirstSceneOfTheBuild) {
  EXPECT_EQ(E().scenes().NameOfBuildIndex(0), "Start");
  LoadStart();
  EXPECT_TRUE(OstrelSDKManager::Instance()) << "the bridge lives in the start scene";
}

TEST_F(StartSceneTest, FirstLaunchAsksForAgreementAndPermissionsThenLoadsTheGame) {
  LoadStart();
  Frames(1);
  EXPECT_TRUE(Shown("HealthNotice"));
  EXPECT_FALSE(Shown("UserPanel"));
  ASSERT_TRUE(info->async) << "the game scene loads from the start";
  EXPECT_FALSE(info->async->allowSceneActivation);
  Seconds(0.9);
  EXPECT_TRUE(Shown("HealthNotice"));
  Seconds(0.2);
  EXPECT_FALSE(Shown("HealthNotice")) << "the health notice shows for 1 s";
  EXPECT_TRUE(Shown("UserPanel"));
  EXPECT_TRUE(Shown("LogoPanel"));
  EXPECT_TRUE(Shown("PrivacyPanel"));
  EXPECT_FALSE(Shown("Permissions"));
  Seconds(5.0);
  EXPECT_TRUE(Methods().empty()) << "nothing happens until the player answers";
  EXPECT_FALSE(engine::Prefs::Current().HasKey("FirstPlay"));

  ASSERT_TRUE(tests::TapNode(E(), "PrivacyPanel.AgreeButton"));
  EXPECT_FALSE(Shown("PrivacyPanel"));
  Seconds(0.4);
  EXPECT_FALSE(Shown("Permissions"));
  EXPECT_FALSE(engine::Prefs::Current().HasKey("FirstPlay"));
  Seconds(0.15);
  EXPECT_TRUE(Shown("Permissions")) << "0.5 s after accepting";
  EXPECT_EQ(engine::Prefs::Current().GetInt("FirstPlay"), 1);
  EXPECT_EQ(engine::Prefs(engine::Prefs::Current().file()).GetInt("FirstPlay"), 1) << "stored on disk at once";

  ASSERT_TRUE(tests::TapNode(E(), "Permissions.ConfirmButton"));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Permissions", "Login"}));
  EXPECT_FALSE(Shown("UserPanel"));
  EXPECT_TRUE(Shown("Loading"));
  ExpectBarCountsToTheRelease(RunBar());

  ASSERT_TRUE(E().RunUntil([&] { return E().activeScene().name() == "SampleScene"; }, 10.0));
  EXPECT_TRUE(OstrelSDKManager::Instance()) << "the bridge survives the scene change";
  EXPECT_FALSE(N("StartScene"));
}

TEST_F(StartSceneTest, LaterLaunchSignsInAfterOneSecondWithoutPanels) {
  engine::Prefs::Current().SetInt("FirstPlay", 1);
  LoadStart();
  bool agreementShown = false;
  double loginAt = -1;
  for (int i = 0; i < 90 && loginAt < 0; ++i) {
    Frames(1);
    agreementShown |= Shown("UserPanel") || Shown("Permissions");
    if (!Methods().empty()) loginAt = engine::Time::timeAsDouble();
  }
  EXPECT_NEAR(loginAt, 1.0, 0.05);
  EXPECT_EQ(Methods(), std::vector<std::string>{"Login"}) << "no permission request";
  EXPECT_TRUE(Shown("LogoPanel"));
  ExpectBarCountsToTheRelease(RunBar());
  EXPECT_FALSE(agreementShown || Shown("UserPanel"));
}

TEST_F(StartSceneTest, RefusingQuitsAndAsksAgainNextTime) {
  LoadStart();
  Seconds(1.1);
  ASSERT_TRUE(tests::TapNode(E(), "PrivacyPanel.RefuseButton"));
  EXPECT_TRUE(E().quitRequested());
  EXPECT_FALSE(engine::Prefs::Current().HasKey("FirstPlay"));
}

}  // namespace
