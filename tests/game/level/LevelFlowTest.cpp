// The level loop through the real level scene and the shipped levels: a win, the next level, a death
// restart, replays past the last authored level and deterministic replays.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/managers/Vibro/IBaseVibroManager.h"
#include "core/managers/Vibro/VibroManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/render/Renderer.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"
#include "packages/camera_rig/CameraTargetGroup.h"
#include "packages/haptics/HapticsService.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/LevelRunner.h"
#include "tests/support/GameTest.h"
#include "tests/support/UiTap.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::game::SampleSceneManager;
using ru::tovrik::game::Data::GameDynamicDataContainer;
using ru::tovrik::game::Data::GameStaticDataContainer;
using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::TapScript;

// Shared base of the level tests. Solved prepares a run that should win, and the two accessors ask
// GameManager for the manager on every call, so a test can use them again after RestartEngine
// without carrying a reference across the restart.
class LevelFlowTest : public tests::GameTest {
 protected:
  // The index is zero-based, so 0 is level 1. The solution is looked up by the level's Ident
  // rather than by its position, so it follows the level if the list is reordered.
  LevelRunOptions Solved(int index) {
    LevelRunOptions options;
    options.levelIndex = index;
    std::string error;
    auto ident = GameStaticDataContainer::Current()->GetLevelByIndex(index)->Ident;
    auto script = TapScript::LoadSolution(ident, error);
    // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void. With no
    // solution the error is recorded and the options go back with their default script.
    EXPECT_TRUE(script) << error;
    if (script) options.script = *script;
    return options;
  }
  GameDynamicDataContainer& Dynamic() { return *GameManager::instance->GetManager<GameDynamicDataContainer>(); }
  SampleSceneManager& Controller() { return *GameManager::instance->GetManager<SampleSceneManager>(); }
};

TEST_F(LevelFlowTest, FirstLaunchWinsLevelOneAndGoesOnToLevelTwo) {
  LevelRunner runner(E());
  auto options = Solved(0);
  // The run goes on for a second after the win, so the result window is there to be read and
  // tapped below.
  options.afterWinSeconds = 1.0;
  auto result = runner.Run(options);
  ASSERT_EQ(result.outcome, "win") << result.error;
  EXPECT_EQ(result.window, "WinWindow");
  // The win itself moves the index from 0 to 1. The button tapped next only has to bring up the
  // level.
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 1);
  ASSERT_TRUE(tests::TapNode(E(), "WinWindow.NextLevelButton"));
  // Must still be the won level when it is read, since the wait below looks for a level at another
  // address. The null test there covers the time when no level is placed.
  auto* first = Controller().level();
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != first; }, 5.0));
  // rfind from position 0 can only match at the start, so this is a prefix test: anything may
  // follow "Level02" in the node's name, but nothing may precede it.
  EXPECT_EQ(Controller().level()->name.rfind("Level02", 0), 0u);
  RestartEngine();
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 1);  // saved at once
}

TEST_F(LevelFlowTest, DeathRestartsAfterTheDelay) {
  LevelRunner runner(E());
  LevelRunOptions options;  // no taps: on level 3 the hero walks into the spikes
  options.levelIndex = 2;
  // Level 3 is past the rate-us and advert thresholds: neither may hold the reload back here.
  GameStaticDataContainer::Current()->GameParams.MinLevelIndexToShowRateUs = -1;
  GameStaticDataContainer::Current()->GameParams.MinLevelIndexToShowAds = 1000;
  auto result = runner.Run(options);
  ASSERT_EQ(result.outcome, "death");
  auto* attempt = Controller().level();
  float delay = GameStaticDataContainer::Current()->GameParams.DelayBeforeRestartLevel;
  // The run returned at the death, so the delay counts from about here. The old level must stand
  // until 0.2 seconds before the delay ends, and the wait below gives the restart until 2.8
  // seconds after it.
  E().RunFor(delay - 0.2);
  EXPECT_EQ(Controller().level(), attempt);
  ASSERT_TRUE(E().RunUntil([&] { return Controller().level() && Controller().level() != attempt; }, 3.0));
  // A death leaves the progress alone: the same index 2 is played again.
  EXPECT_EQ(Dynamic().God().CurrentLevelIndex(), 2);
}

TEST_F(LevelFlowTest, ReplayPastTheLastLevelFollowsTheSeededOrder) {
  auto* data = GameStaticDataContainer::Current();
  int n = int(data->Levels.size());
  LevelRunner runner(E());
  // Authored levels have the indexes 0 to n - 1, so n is the first replay. The expected Ident
  // comes from GetLevelByIndex itself, so the test checks that the runner and the scene follow
  // that order, not what the order is.
  for (int index : {n, n + 1, n + 3}) {
    std::string expected = data->GetLevelByIndex(index)->Ident;
    LevelRunOptions options;
    options.levelIndex = index;
    // Half a second without taps is enough, as only the level that was placed matters here and the
    // outcome is not checked.
    options.timeLimit = 0.5;
    auto result = runner.Run(options);
    EXPECT_EQ(result.levelIdent, expected);
    ASSERT_TRUE(Controller().level());
    EXPECT_EQ(Controller().level()->name.rfind(expected, 0), 0u);
  }
}

TEST_F(LevelFlowTest, TheSameTapsGiveTheSameOutcome) {
  // One runner and one engine serve both replays with no restart between them, so anything the
  // first run leaves behind that affects the second shows up as a difference.
  LevelRunner runner(E());
  auto options = Solved(3);
  // Everything the game decides, on its clock; the analytics "time" parameter counts wall-clock seconds
  // and is left out.
  auto replay = [&] {
    auto result = runner.Run(options);
    for (auto& e : result.events) e.params.erase("time");
    return result.ToJsonLines();
  };
  auto first = replay();
  EXPECT_EQ(first, replay());
  // Two runs that failed in the same way would also be equal, so the last line must report the win
  // as well.
  EXPECT_NE(first.back().find("\"outcome\":\"win\""), std::string::npos);
}

// What the controller sets up around a level: the camera group, the palette, the menu, the skin bearer;
// deaths and wins.
class LevelControllerTest : public LevelFlowTest {};

TEST_F(LevelControllerTest, TheCameraGroupHoldsTheLevelBoundsAndEveryButtonWithItsMargin) {
  engine::Node* rig = ru::tovrik::core::Utils::SceneObjectUtils::FindDescendentByPathOnRoot("CameraTargetGroup");
  ASSERT_TRUE(rig);
  auto* group = rig->GetComponent<camera_rig::CameraTargetGroup>();
  engine::Node* bounds = ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(Controller().level(), "LevelBounds");
  ASSERT_TRUE(group && bounds);
  // Both sides are maps from node to radius, so the order of the group's members does not matter,
  // while a missing member, an extra one or a wrong radius makes them differ.
  std::map<engine::Node*, float> expected;
  for (engine::Node* corner : bounds->children()) expected[corner] = 0.0f;
  auto buttons = Controller().level()->GetComponentsInChildren<ru::tovrik::game::LevelButton>();
  // With no buttons on the level the comparison would pass without testing the 0.35 margin.
  ASSERT_FALSE(buttons.empty());
  for (auto* button : buttons) expected[button->node()] = 0.35f;
  std::map<engine::Node*, float> members;
  for (auto& member : group->m_Targets) members[member.target.Get()] = member.radius;
  EXPECT_EQ(members, expected);
}

TEST_F(LevelControllerTest, APaletteChangeRepaintsTheLevelsRenderers) {
  const auto& presets = GameStaticDataContainer::Current()->GameParams.ColorPresets;
  ASSERT_GE(presets.size(), 2u);
  auto& params = Dynamic().GameParams;
  auto from = params.CurrentColorPreset() ? params.CurrentColorPreset() : presets[0];
  // Picks a preset that differs from the current one: the first gives way to the second, and any
  // other gives way to the first. This is why at least two are required.
  auto to = from == presets[0] ? presets[1] : presets[0];
  // Counts the level's renderers that share this very material object; each comparison adds 0 or
  // 1.
  auto wearing = [&](const std::shared_ptr<engine::Material>& material) {
    int n = 0;
    for (auto* renderer : Controller().level()->GetComponentsInChildren<engine::Renderer>())
      n += renderer->sharedMaterial() == material;
    return n;
  };
  int platforms = wearing(from->PlatformMaterial);
  // Zero here would let the final comparison pass with nothing repainted.
  ASSERT_GT(platforms, 0);
  // No frame runs between this call and the counts, so the repaint has to happen inside the
  // setter.
  params.SetCurrentColorPreset(to);
  EXPECT_EQ(wearing(from->PlatformMaterial), 0);
  EXPECT_EQ(wearing(to->PlatformMaterial), platforms);
}

TEST_F(LevelControllerTest, TheRestartButtonMakesTheMenuDeafBeforeTheRestart) {
  engine::Node* menu = tests::FindNodeByPath("MainUi");
  ASSERT_TRUE(menu);
  auto* raycaster = menu->GetComponent<engine::GraphicRaycaster>();
  // The raycaster has to be enabled beforehand, or finding it disabled after the tap would prove
  // nothing.
  ASSERT_TRUE(raycaster && raycaster->enabled());
  ASSERT_TRUE(tests::TapNode(E(), "MainUi.RestartButton"));
  EXPECT_FALSE(raycaster->enabled()) << "a second tap during the restart must reach nothing";
}

// A level placed by hand under "LevelContainer": the hero, and the skin bearer inside a group beside a sign.
TEST_F(LevelControllerTest, WithNoSkinLeftTheBearerIsHiddenWithItsCharacterGroupOrAlone) {
  // The cases share one shop and the skins added are not taken away again, so the case with a skin
  // left must stay first.
  struct Case {
    const char* group;
    bool everySkinOwned;
    bool groupHidden;
    bool bearerHidden;
  } cases[] = {
      {"Bonus CHARACTER spot", false, false, false},  // a skin to win: the bearer is in play
      {"Bonus CHARACTER spot", true, true, false},    // the name holds "character" in any case: the group goes
      {"Bonus spot", true, false, true},              // any other parent stays; the bearer alone goes
  };
  auto* shop = GameManager::instance->GetManager<ru::tovrik::game::ShopManager>();
  const auto* skins = GameStaticDataContainer::Current()->Shop->GetSkins(ru::tovrik::game::Data::SkinType::Skin);
  ASSERT_TRUE(skins && !skins->empty());
  engine::Node* container = tests::FindNodeByPath("LevelContainer");
  ASSERT_TRUE(container);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + (c.everySkinOwned ? ", every skin owned" : ", a skin left"));
    if (c.everySkinOwned)
      for (const auto& skin : *skins) shop->AddSkin(*skin);
    // The controller lets go of the old level before its nodes are destroyed, and Init runs only
    // when the new one is complete, because it picks up the level, the hero and the bearer from
    // the container.
    Controller().Release();
    while (container->childCount() > 0) engine::DestroyImmediate(container->GetChild(0));
    engine::Node* level = engine::Node::Create("HandLevel", container);
    ASSERT_TRUE(engine::InstantiatePath("Prefabs/Characters/Hero", level));
    engine::Node* group = engine::Node::Create(c.group, level);
    engine::Node* bearer = engine::InstantiatePath("Prefabs/Characters/SkinBearer", group);
    ASSERT_TRUE(bearer);
    // The sign tells the two ways of hiding apart: it disappears with the group but stays when
    // only the bearer is hidden.
    engine::Node* sign = engine::Node::Create("Sign", group);
    Controller().Init();

    ASSERT_EQ(Controller().level(), level);
    ASSERT_TRUE(Controller().character());
    EXPECT_EQ(group->activeSelf(), !c.groupHidden);
    // activeSelf is the node's own flag, activeInHierarchy also counts its parents. In the second
    // case the bearer keeps its own flag true, yet is out of play because the group is off.
    EXPECT_EQ(bearer->activeSelf(), !c.bearerHidden);
    EXPECT_EQ(sign->activeInHierarchy(), !c.groupHidden);
    bool inPlay = !c.everySkinOwned;
    EXPECT_EQ(bearer->activeInHierarchy(), inPlay);
    EXPECT_EQ(Controller().skin() != nullptr, inPlay) << "a hidden bearer must not hold the win back";
    EXPECT_EQ(Dynamic().Temp.CurrentSkinStatus,
              inPlay ? ru::tovrik::game::Data::SkinStatus::Active : ru::tovrik::game::Data::SkinStatus::Inactive);
  }
}

// Records the feedback the vibration back-end asks for.
class RecordingHaptics : public haptics::IHapticsService {
 public:
  // Calls in the order they arrive. A notification keeps its kind as a number, while an impact is
  // recorded without its strength.
  std::vector<std::string> calls;
  bool IsSupported() override { return true; }
  void Notification(haptics::NotificationFeedback kind) override {
    calls.push_back("notification " + std::to_string(int(kind)));
  }
  void Impact(haptics::ImpactFeedback) override { calls.push_back("impact"); }
  void SelectionChanged() override { calls.push_back("selection"); }
};

TEST_F(LevelControllerTest, ADeathVibratesAndAfterAWinTheFiguresNoLongerCount) {
  auto haptics = std::make_shared<RecordingHaptics>();
  haptics::Haptics::SetService(haptics);
  auto* vibro = GameManager::instance->GetManager<ru::tovrik::core::Managers::Vibro::VibroManager>();
  ASSERT_TRUE(vibro->Manager());
  vibro->Manager()->Init();  // the back-end takes the service when it starts

  LevelRunner runner(E());
  LevelRunOptions blank;
  blank.levelIndex = 2;  // level 3 without taps: into the spikes (on the first two the hero waits for the tap)
  ASSERT_EQ(runner.Run(blank).outcome, "death");
  EXPECT_EQ(haptics->calls, std::vector<std::string>{"notification 2"}) << "an error notification";

  ASSERT_EQ(runner.Run(Solved(0)).outcome, "win");
  // Fetched after the second run, so that it is the hero of the won level and not the one that
  // died in the first run.
  ru::tovrik::game::Character* hero = Controller().character();
  ASSERT_TRUE(hero);
  haptics->calls.clear();  // the button taps' own feedback
  hero->OnDead.Raise();  // a figure dying after the win
  // Checked before another frame runs, so a restart scheduled by the event would still be pending
  // and be seen here.
  EXPECT_FALSE(Controller().IsInvoking("RestartLevel")) << "the won level is not restarted";
  EXPECT_TRUE(haptics->calls.empty());
}

}  // namespace
