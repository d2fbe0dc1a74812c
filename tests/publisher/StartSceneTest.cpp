// The start scene as authored: health notice, first-launch agreement and permission panels, the bridge
// calls in order, the loading bar's labels and the release of the next scene; and a later launch.
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "packages/crash_reporter/CrashReporter.h"
#include "packages/localization/Localization.h"
#include "publisher/DesktopSdk.h"
#include "publisher/OstrelSDKManager.h"
#include "publisher/UserInfo.h"
#include "tests/support/FrameworkTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::publisher::OstrelSDKManager;
using ru::tovrik::publisher::UserInfo;

// The shipped start scene over the framework's test content: the game scene it releases is the
// framework's "SampleScene".
class StartSceneTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    log = std::make_unique<tests::LogCapture>();
    engine::EngineOptions options;
    options.assetsDir = content.dir();
    engine = std::make_unique<engine::Engine>(std::move(options));
    sdk = &ru::tovrik::publisher::InstallDesktopSdk(E());
  }
  void TearDown() override {
    crash_reporter::CrashReporter::Shutdown();
    tests::EngineTest::TearDown();
  }
  tests::FrameworkAssets content{{"Start"}};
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
    // The game scene is read on a loader thread: wait for it in real time (a busy machine reads slowly),
    // not in frames of the virtual clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (alive && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(alive) << "the game scene takes over, the bar goes";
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

// The panels speak the player's language; in Chinese they keep the texts as authored, and the loading
// bar's label stays as it is in every language.
TEST_F(StartSceneTest, PanelsSpeakThePlayersLanguage) {
  struct Case {
    const char* language;
    const char* accept;
    const char* permissionsTitle;
  } cases[] = {{"en", "Accept", "Permissions"}, {"ru", "Принять", "Разрешения"}, {"zh", "同意", "权限申请"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(localization::Localization::Current().SetCurrentLanguage(c.language));
    engine::Prefs::Current().DeleteKey("FirstPlay");
    LoadStart();
    Frames(1);
    std::string health = N("HealthNotice.Text")->GetComponent<engine::Text>()->text;
    EXPECT_NE(health.find('\n'), std::string::npos) << "a translated notice, not the bare key: " << health;
    Seconds(1.1);
    EXPECT_EQ(N("PrivacyPanel.AgreeButton.Label")->GetComponent<engine::Text>()->text, c.accept);
    ASSERT_TRUE(tests::TapNode(E(), "PrivacyPanel.AgreeButton"));
    Seconds(0.6);
    ASSERT_TRUE(Shown("Permissions"));
    EXPECT_EQ(N("Permissions.Title")->GetComponent<engine::Text>()->text, c.permissionsTitle);
    EXPECT_EQ(N("Loading.Label")->GetComponent<engine::Text>()->text, "加载：0%");
  }
}

TEST(LanguagesOfLocaleList, ReadsCodesAndSkipsNonLanguages) {
  using engine::platform::LanguagesOfLocaleList;
  struct Case {
    const char* list;
    std::vector<std::string> codes;
  } cases[] = {{"zh_CN.UTF-8", {"zh"}},
               {"ru-RU", {"ru"}},
               {"en_US:de:en_GB", {"en", "de"}},
               {"C.UTF-8", {}},
               {"POSIX", {}},
               {"", {}},
               {"x1_YY", {}},
               {"fil_PH", {"fil"}}};
  for (const auto& c : cases) EXPECT_EQ(LanguagesOfLocaleList(c.list), c.codes) << c.list;
}

// The system's languages from the environment as the desktop keeps them: SDL's hint, else LANG then
// LANGUAGE; when those name none, the POSIX order (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
TEST(PreferredLanguages, ReadsTheDesktopsLocaleVariables) {
  const char* names[] = {"SDL_PREFERRED_LOCALES", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  struct Case {
    const char* hint;
    const char* lang;
    const char* language;
    const char* all;
    std::vector<std::string> codes;
  } cases[] = {
      {"", "ru_RU.UTF-8", "en:de", "", {"ru", "en", "de"}},
      {"", "de_DE.UTF-8", "de:fr", "", {"de", "fr"}},
      {"", "C.UTF-8", "fr", "", {"fr"}},
      {"zh_CN,en", "ru_RU.UTF-8", "", "", {"zh", "en"}},
      {"", "", "", "tr_TR.UTF-8", {"tr"}},
      {"", "POSIX", "", "C", {}},
  };
  for (const Case& c : cases) {
    for (auto [name, value] : {std::pair{"SDL_PREFERRED_LOCALES", c.hint}, {"LANG", c.lang}, {"LANGUAGE", c.language},
                               {"LC_ALL", c.all}, {"LC_MESSAGES", ""}})
      setenv(name, value, 1);
    EXPECT_EQ(engine::platform::PreferredLanguages(), c.codes) << c.hint << " / " << c.lang << " / " << c.language;
  }
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

}  // namespace
