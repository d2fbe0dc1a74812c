// What the player hears in the real game, on the silent recording back-end: window clicks, the level's
// sounds and music, and the music held around a full-screen video.
#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/ui/UiManager.h"
#include "core/managers/ScenesManager.h"
#include "core/ui/WarningWindow.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "game/ui/RewardedWindow.h"
#include "game/ui/ShopWindow.h"
#include "packages/audio/AudioSystem.h"
#include "packages/audio/RecordingAudioBackend.h"
#include "packages/native_sdk/DesktopNativeSdk.h"
#include "publisher/DesktopSdk.h"
#include "publisher/OstrelSDKManager.h"
#include "tests/support/GameTest.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::UI::UiManager;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::TapScript;

const char* CLICK = "Audio/Sounds/ButtonClick";

class SoundTest : public tests::GameTest {
 protected:
  // The pointer is used unchecked, so these tests need the audio system to run on the recording
  // back-end.
  audio::RecordingAudioBackend& Recorder() { return *E().Service<audio::AudioSystem>().recorder(); }
  UiManager& Ui() { return *GameManager::instance->GetManager<UiManager>(); }
};

TEST_F(SoundTest, TheSoundManagerIsRegisteredAndTheLevelMusicPlays) {
  EXPECT_TRUE(GameManager::instance->HasManager<ru::tovrik::core::Managers::Sound::SoundManager>());
  EXPECT_EQ(Recorder().music(), "Audio/Music/Main");
}

TEST_F(SoundTest, WindowButtonsClickOncePerTap) {
  struct Case {
    const char* button;
    bool rewarded;
  };
  // The close button asks for the click itself, a yes button through the window's wiring, and the
  // rewarded window's cancel button both ways at once.
  for (Case c : {Case{"WarningWindow.CloseButton", false}, Case{"WarningWindow.YesButton", false},
                 Case{"RewardedWindow.CancelButton", true}}) {
    SCOPED_TRACE(c.button);
    // Clearing before the window opens makes the expected count of 1 cover the opening too: a
    // click played by the opening itself would fail the case.
    Recorder().Clear();
    if (c.rewarded) Ui().OpenWindow<ru::tovrik::game::ui::RewardedWindow>(-1);
    else Ui().OpenWindow<ru::tovrik::core::UI::Windows::WarningWindow>(-1);
    Frames(30);
    ASSERT_TRUE(tests::TapNode(E(), c.button));
    EXPECT_EQ(Recorder().PlayCount(CLICK), 1);
    // The second case opens the same WarningWindow class as the first, so frames pass between a
    // tap and the next opening.
    Frames(60);
  }
}

// Plays level 0 through by its stored solution. Boot comes first because the level's Ident, which
// selects the solution, is read from the static data container. Then Begin starts the run, Step
// advances it until it returns false, and Finish gives the result whose taps are compared with the
// recorded sounds.
TEST_F(SoundTest, ALevelIsHeardFromTheFirstTapToTheWin) {
  LevelRunner runner(E());
  std::string error;
  ASSERT_TRUE(runner.Boot(error)) << error;
  LevelRunOptions options;
  options.levelIndex = 0;
  auto ident = ru::tovrik::game::Data::GameStaticDataContainer::Current()->GetLevelByIndex(0)->Ident;
  auto script = TapScript::LoadSolution(ident, error);
  ASSERT_TRUE(script) << error;
  options.script = *script;
  options.afterWinSeconds = 0.5;
  // Anything heard during Boot is dropped here, so the exact counts below belong to this run
  // alone.
  Recorder().Clear();
  ASSERT_TRUE(runner.Begin(options)) << runner.result().error;
  // Step does the work inside the condition, hence the empty body.
  while (runner.Step()) {
  }
  auto result = runner.Finish();
  ASSERT_TRUE(result.won());
  // The sounds are compared with the taps the run reports, not with a fixed number, so a solution
  // with more or fewer taps needs no change here.
  EXPECT_EQ(Recorder().PlayCount("Audio/Sounds/LevelButton"), int(result.taps.size()));
  EXPECT_GE(Recorder().PlayCount("Audio/Sounds/MechanismStart"), 1);
  EXPECT_EQ(Recorder().PlayCount("Audio/Sounds/Win"), 1);
  EXPECT_EQ(Recorder().PlayCount("Audio/Sounds/Death"), 0);
  EXPECT_EQ(Recorder().music(), "Audio/Music/Main");
}

TEST_F(SoundTest, TheShopHasItsMusicAndOwnedSkinsSoundWhenPicked) {
  const auto& skins = *GameManager::instance->GetManager<ru::tovrik::game::Data::GameStaticDataContainer>()->Shop->GetSkins(
      ru::tovrik::game::Data::SkinType::Skin);
  // Two records are needed: child 0 of the list is the hidden template, child 1 shows skins[0],
  // which is added and worn below, and child 2 shows skins[1], which this test does not add.
  ASSERT_GE(skins.size(), 2u);
  auto* shop = GameManager::instance->GetManager<ru::tovrik::game::ShopManager>();
  shop->AddSkin(*skins[0]);
  shop->ActivateSkin(*skins[0]);
  GameManager::instance->GetManager<ru::tovrik::core::Managers::ScenesManager>()->SwitchToScene("ShopScene", false);
  Seconds(1.5);
  ASSERT_TRUE(Ui().HasWindow<ru::tovrik::game::ui::ShopWindow>());
  EXPECT_EQ(Recorder().music(), "Audio/Music/Shop");
  engine::Node* window = Ui().GetWindowNode(typeid(ru::tovrik::game::ui::ShopWindow));
  engine::Node* items = ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(window, "Items");
  ASSERT_NE(items, nullptr);
  ASSERT_GE(items->childCount(), 3);
  // The shop scrolls the worn skin towards the middle by itself. Position 0 and a forced layout
  // put the first items at the start of the strip before they are tapped.
  items->GetComponentInParent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(0.0f);
  engine::Canvas::ForceUpdateCanvases();
  // From here only the three taps count: still 0 clicks after the two items, then 1, which must
  // therefore come from the close button.
  Recorder().Clear();
  ASSERT_TRUE(tests::TapNode(E(), items->GetChild(2)));  // a locked skin
  EXPECT_EQ(Recorder().PlayCount("Audio/Sounds/ShopSelect"), 0);
  ASSERT_TRUE(tests::TapNode(E(), items->GetChild(1)));  // the skin the player wears
  EXPECT_EQ(Recorder().PlayCount("Audio/Sounds/ShopSelect"), 1);
  EXPECT_EQ(Recorder().PlayCount(CLICK), 0) << "list items bring their own sound";
  ASSERT_TRUE(tests::TapNode(E(), ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(window, "CloseButton")));
  EXPECT_EQ(Recorder().PlayCount(CLICK), 1);
  Seconds(1.5);
  EXPECT_EQ(Recorder().music(), "Audio/Music/Main") << "back in the level";
}

TEST_F(SoundTest, TheMusicHoldsWhileAFullScreenVideoShows) {
  auto& sdk = ru::tovrik::publisher::InstallDesktopSdk(E());
  auto* bridge = engine::Node::Create("OstrelSDKManager")->AddComponent<ru::tovrik::publisher::OstrelSDKManager>();
  // With a wait of 0 the flag IsCd is up within two frames. It is checked before the restart, so a
  // missing video call further down cannot be blamed on the wait.
  bridge->FullCdTime = 0.0f;
  Frames(2);
  ASSERT_TRUE(bridge->IsCd);
  GameManager::instance->GetManager<SampleSceneManager>()->RestartScene();
  bridge->FullCdTime = 1000.0f;  // the reloaded level's own restarts show no further video
  Frames(2);
  ASSERT_EQ(sdk.CallsOf("fullRewardAd").size(), 1u);
  EXPECT_TRUE(Recorder().musicPaused()) << "held while the video shows";
  EXPECT_EQ(Recorder().music(), "Audio/Music/Main") << "the reloaded level keeps its music";
  EXPECT_TRUE(E().Service<audio::AudioSystem>().effectsHeld()) << "the desktop's panel covers the game";
  // The video lasts adSeconds; the extra second leaves room for its end to be reported.
  Seconds(sdk.options().adSeconds + 1.0);
  EXPECT_FALSE(sdk.adOnScreen());

  EXPECT_FALSE(Recorder().musicPaused()) << "the SDK's answer resumes the music";
  EXPECT_FALSE(E().Service<audio::AudioSystem>().effectsHeld());
  // The action is a static member and outlives this test, so it is emptied to keep later tests in
  // the same process from calling it.
  ru::tovrik::publisher::OstrelSDKManager::musicResumeAction = nullptr;
}

}  // namespace
