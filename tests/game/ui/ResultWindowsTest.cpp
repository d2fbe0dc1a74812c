/*
 * Drives the game's windows with simulated taps and checks what they leave behind: the level
 * index, the owned and worn skins, the loaded scene and the windows still open. State is reached
 * through the managers, so a test sets the index or the level list there first, then opens a
 * window or enables the progress strip and reads the result back. Taps that load the level again
 * are followed by a wait of 1.5 seconds before another window opens, since the load takes several
 * frames. The two strip tests fill their own level list and build the main UI from its prefab.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/ResourceStaticData.h"
#include "core/managers/ScenesManager.h"
#include "core/ui/BlockWindow.h"
#include "core/ui/DialogWindow.h"
#include "core/ui/GDPRWindow.h"
#include "core/ui/WarningWindow.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ShopManager.h"
#include "game/data/LevelStaticData.h"
#include "game/data/ShopData.h"
#include "game/ui/CheatsWindow.h"
#include "game/ui/LevelItem.h"
#include "game/ui/LevelsProgressPanel.h"
#include "game/ui/PublisherBridge.h"
#include "game/ui/RateUsWindow.h"
#include "game/ui/RewardedWindow.h"
#include "game/ui/ShopWindow.h"
#include "game/ui/SkinNotSavedWindow.h"
#include "game/ui/SkinSavedWindow.h"
#include "game/ui/WinWindow.h"
#include "tests/game/ui/GameUiFixture.h"

using namespace ru::tovrik::game;
using namespace ru::tovrik::game::ui;
using ru::tovrik::core::UI::Windows::BlockWindow;
using ru::tovrik::core::UI::Windows::DialogWindow;
using ru::tovrik::core::UI::Windows::GDPRWindow;
using ru::tovrik::core::UI::Windows::WarningWindow;

namespace {

class ResultWindowsTest : public gameui::GameUiTest {
 protected:
  // A node in the current level scene that a reload removes.
  engine::Ref<engine::Node> MarkScene() { return engine::Ref<engine::Node>(engine::Node::Create("SceneMarker")); }
};

// One row of the template check. The callable hides the window's class, so windows of different
// types fit in one vector.
struct WindowCase {
  const char* name;
  std::function<engine::Node*(ru::tovrik::core::UI::UiManager&)> open;
  std::vector<const char*> parts;
};

TEST_F(ResultWindowsTest, EveryWindowTemplateHoldsItsNamedParts) {
  // The lambdas are generic, so the type of ui is only known when they are called; OpenWindow
  // needs the template keyword there to parse its argument list.
  std::vector<WindowCase> cases = {
      {"WarningWindow", [](auto& ui) { return ui.template OpenWindow<WarningWindow>(); }, {"Canvas", "Title", "Description", "YesButton"}},
      {"DialogWindow", [](auto& ui) { return ui.template OpenWindow<DialogWindow>(); }, {"Canvas", "Title", "Description", "YesButton", "NoButton"}},
      {"BlockWindow", [](auto& ui) { return ui.template OpenWindow<BlockWindow>(); }, {"Canvas", "Title", "Description"}},
      {"WinWindow", [](auto& ui) { return ui.template OpenWindow<WinWindow>(); }, {"Canvas", "NextLevelButton"}},
      {"SkinSavedWindow", [](auto& ui) { return ui.template OpenWindow<SkinSavedWindow>(); },
       {"Canvas", "RewardedButton", "NextLevelButton", "ContinueButton", "RewardPanel.Icon", "RewardedPanel", "ContinuePanel"}},
      {"SkinNotSavedWindow", [](auto& ui) { return ui.template OpenWindow<SkinNotSavedWindow>(); },
       {"Canvas", "NextLevelButton", "RestartLevelButton"}},
      {"RewardedWindow", [](auto& ui) { return ui.template OpenWindow<RewardedWindow>(); },
       {"Canvas", "CancelButton", "CustomCloseButton"}},
      {"RateUsWindow", [](auto& ui) { return ui.template OpenWindow<RateUsWindow>(); },
       {"Canvas", "RateUsButton", "CustomCloseButton", "Star1", "Star2", "Star3", "Star4", "Star5",
        "RateUsButtonContainerAnimation", "Warning"}},
      {"GDPRWindow", [](auto& ui) { return ui.template OpenWindow<GDPRWindow>(); },
       {"Canvas", "AcceptButton", "PrivacyPolicyButton", "TermsOfServiceButton", "ExitButton"}},
#ifdef TOVRIK_DEV_BUILD
      {"CheatsWindow", [](auto& ui) { return ui.template OpenWindow<CheatsWindow>(); },
       {"Canvas", "GoToLevelButton", "GrantSkinButton", "ResetSaveButton", "CloseButton"}},
#endif
  };
  for (auto& c : cases) {
    engine::Node* w = c.open(Ui());
    ASSERT_NE(w, nullptr) << c.name;
    // EXPECT rather than ASSERT, so one run lists all the parts a template lacks. A window that
    // fails to open stops the test above, since there would be nothing to search.
    for (const char* part : c.parts) EXPECT_NE(Part(w, part), nullptr) << c.name << " lacks " << part;
    Ui().CloseWindow(w, true);
    Seconds(0.4);
  }
  EXPECT_FALSE(log->Contains("Instantiate"));  // no template reported a fault
}

TEST_F(ResultWindowsTest, WinWindowRestartsTheSceneAndCloses) {
  // The reference turns false when its node is destroyed. That is the proof of a reload, because
  // the scene name checked at the end can't tell a fresh load from no load.
  auto marker = MarkScene();
  engine::Node* w = Open<WinWindow>();
  ASSERT_TRUE(Tap(w, "NextLevelButton"));
  // The window is expected to be gone right after the tap, before any time passes; the scene needs
  // the wait below.
  EXPECT_FALSE(Ui().HasWindow<WinWindow>());
  Seconds(1.5);
  EXPECT_FALSE(marker);  // the level scene was loaded again
  EXPECT_EQ(M<ru::tovrik::core::Managers::ScenesManager>()->GetCurrentState(), "SampleScene");
}

TEST_F(ResultWindowsTest, SkinSavedGrantsAndDressesOnlyThroughTheReward) {
  std::function<void()> reward;
  // The stub stores the reward callback and calls nothing, so the test decides when the video pays
  // out and can look at the state before and after.
  PublisherBridge::SetShowReward([&](const std::string& position, std::function<void()> onReward, std::function<void()>) {
    EXPECT_EQ(position, "");
    reward = std::move(onReward);
  });
  auto* shop = M<ShopManager>();
  // Fetched before the window opens, because the window offers this same skin and the grant later
  // moves GetNextSkin on to another one.
  auto skin = shop->GetNextSkin(Data::SkinType::Skin);
  ASSERT_NE(skin, nullptr);
  engine::Node* w = Open<SkinSavedWindow>();
  EXPECT_EQ(Part(w, "RewardPanel.Icon")->GetComponent<engine::Image>()->sprite, skin->IconPath());
  EXPECT_TRUE(Part(w, "RewardedPanel")->activeSelf());
  EXPECT_FALSE(Part(w, "ContinuePanel")->activeSelf());

  ASSERT_TRUE(Tap(w, "RewardedButton"));
  ASSERT_TRUE(reward);
  EXPECT_EQ(God().GetResourceAmount(skin->Ident), 0);  // nothing before the reward
  reward();
  EXPECT_EQ(God().GetResourceAmount(skin->Ident), 1);
  // The worn skin is optional; value_or turns "nothing worn" into an empty text that fails the
  // comparison instead of throwing.
  EXPECT_EQ(God().SkinResourceIdent().value_or(""), skin->Ident);
  EXPECT_NE(shop->GetNextSkin(Data::SkinType::Skin), skin);
  // The same window switches panels once the reward is paid: the offer goes and the continue
  // button takes its place.
  EXPECT_FALSE(Part(w, "RewardedPanel")->activeSelf());
  EXPECT_TRUE(Part(w, "ContinuePanel")->activeSelf());
  ASSERT_TRUE(Tap(w, "ContinueButton"));
  EXPECT_FALSE(Ui().HasWindow<SkinSavedWindow>());
}

TEST_F(ResultWindowsTest, LeavingSkinSavedWithoutTheRewardGrantsNothing) {
  // Drops both callbacks, which stands for a video that neither rewards nor reports back. The
  // window must still let the player leave.
  PublisherBridge::SetShowReward([](const std::string&, std::function<void()>, std::function<void()>) {});
  auto skin = M<ShopManager>()->GetNextSkin(Data::SkinType::Skin);
  // Kept as an optional, so the comparison at the end also holds when no skin was worn to begin
  // with.
  auto worn = God().SkinResourceIdent();
  engine::Node* w = Open<SkinSavedWindow>();
  ASSERT_TRUE(Tap(w, "RewardedButton"));  // the video never pays out
  ASSERT_TRUE(Tap(w, "NextLevelButton"));
  EXPECT_FALSE(Ui().HasWindow<SkinSavedWindow>());
  EXPECT_EQ(God().GetResourceAmount(skin->Ident), 0);
  EXPECT_EQ(God().SkinResourceIdent(), worn);
  EXPECT_EQ(M<ShopManager>()->GetNextSkin(Data::SkinType::Skin), skin);  // offered again next time
}

TEST_F(ResultWindowsTest, SkinNotSavedReplayLowersTheIndexAndNextKeepsIt) {
  God().SetRateUsShowTime(-1);  // no rate-us prompt on the way back into the level
  God().SetCurrentLevelIndex(5);
  engine::Node* w = Open<SkinNotSavedWindow>();
  ASSERT_TRUE(Tap(w, "RestartLevelButton"));
  // Replay steps back one level, 5 to 4. The next button further down must leave that 4 as it is.
  EXPECT_EQ(God().CurrentLevelIndex(), 4);
  EXPECT_FALSE(Ui().HasWindow<SkinNotSavedWindow>());
  Seconds(1.5);
  w = Open<SkinNotSavedWindow>();
  ASSERT_TRUE(Tap(w, "NextLevelButton"));
  EXPECT_EQ(God().CurrentLevelIndex(), 4);
  // At the first level the index cannot go below 0.
  Seconds(1.5);
  God().SetCurrentLevelIndex(0);
  w = Open<SkinNotSavedWindow>();
  ASSERT_TRUE(Tap(w, "RestartLevelButton"));
  EXPECT_EQ(God().CurrentLevelIndex(), 0);
}

TEST_F(ResultWindowsTest, ProgressPanelShowsThePageOfTheCurrentLevel) {
  // A page holds 11 levels, so it starts at current / 11 * 11 and the current item is current %
  // 11. Index 10 is the last item of the first page, 11 opens the second, and 34 gives 33 and 1,
  // which lies past the thirty levels below.
  struct Case {
    int current;
    int first;
    int currentItem;
  } cases[] = {{0, 0, 0}, {10, 0, 10}, {11, 11, 0}, {34, 33, 1}};
  // Thirty authored levels (more than two pages; later pages replay them).
  auto& levels = M<Data::GameStaticDataContainer>()->Levels;
  // This is a reference to the container's own list, so the panel sees the change. Clearing it
  // first keeps the page arithmetic free of whatever levels were loaded.
  levels.clear();
  for (int i = 0; i < 30; ++i) {
    auto level = std::make_shared<Data::LevelStaticData>();
    level->Ident = "Level" + std::to_string(i + 1);
    levels.push_back(level);
  }
  auto prefab = E().resources().Load<engine::Prefab>("Prefabs/UI/MainUi");
  ASSERT_NE(prefab, nullptr);
  engine::Node* mainUi = engine::Instantiate(*prefab);
  ASSERT_NE(mainUi, nullptr);
  engine::Node* panel = Part(mainUi, "LevelsProgressPanel");
  engine::Node* list = Part(panel, "List");
  for (auto& c : cases) {
    God().SetCurrentLevelIndex(c.current);
    // The level controller enables the panel when the level starts.
    panel->GetComponent<LevelsProgressPanel>()->SetEnabled(false);
    // Switching off first makes this a real change on each pass, so the panel builds its page
    // again for the index just set.
    panel->GetComponent<LevelsProgressPanel>()->SetEnabled(true);
    Frames(1);  // the previous page's items go at the end of the frame
    auto items = list->children();
    ASSERT_EQ(items.size(), 12u) << "template + 11 items at " << c.current;
    for (int i = 0; i < 11; ++i) {
      // Child 0 is the template, so item i is found at i + 1.
      engine::Node* item = items[size_t(i + 1)];
      auto level = item->GetComponent<LevelItem>()->data().As<Data::LevelStaticData>();
      ASSERT_NE(level, nullptr);
      // The index runs on past the authored list: the page for 34 shows 33 to 43 though only
      // thirty levels exist.
      EXPECT_EQ(level->Index, c.first + i);
      // Exactly one of the three markers is on for an item. With current 34, item 0 is previous,
      // item 1 is current and items 2 to 10 are next.
      EXPECT_EQ(Part(item, "Current")->activeSelf(), i == c.currentItem) << c.current << " item " << i;
      EXPECT_EQ(Part(item, "Previous")->activeSelf(), i < c.currentItem);
      EXPECT_EQ(Part(item, "Next")->activeSelf(), i > c.currentItem);
    }
    // Players count from 1 while the index counts from 0, so index 10 reads "Level 11".
    EXPECT_EQ(Part(mainUi, "LevelText")->GetComponent<engine::Text>()->text, "Level " + std::to_string(c.current + 1));
  }
}

TEST_F(ResultWindowsTest, BonusMarksCurrentAndComingSkinLevelsWhileASkinIsLeft) {
  // Levels with an even index hold a skin bearer.
  auto bearer = std::make_shared<engine::Prefab>();
  // A minimal level template: one child with a Character whose IsSkin is true is enough for the
  // level to count as holding a skin.
  bearer->root = engine::Json::parse(R"({"name": "Level", "children": [{"name": "Bearer",
      "components": [{"type": "Character", "IsSkin": true}]}]})");
  auto& levels = M<Data::GameStaticDataContainer>()->Levels;
  levels.clear();
  // Eleven levels fill exactly one page, so a level's index is also its position in the strip and
  // in the text of marks.
  for (int i = 0; i < 11; ++i) {
    auto level = std::make_shared<Data::LevelStaticData>();
    level->Ident = "Level" + std::to_string(i + 1);
    if (i % 2 == 0) level->LevelTemplate = bearer;
    levels.push_back(level);
  }
  auto prefab = E().resources().Load<engine::Prefab>("Prefabs/UI/MainUi");
  engine::Node* mainUi = engine::Instantiate(*prefab);
  engine::Node* panel = Part(mainUi, "LevelsProgressPanel");
  engine::Node* list = Part(panel, "List");
  auto bonusMarks = [&] {
    // The level controller enables the panel when the level starts.
    panel->GetComponent<LevelsProgressPanel>()->SetEnabled(false);
    panel->GetComponent<LevelsProgressPanel>()->SetEnabled(true);
    // Items of the previous page leave at the end of the frame; without this step the count below
    // would take in both pages.
    Frames(1);
    std::string marks;
    // Starts at 1 to pass over the template, and adds one character per item: B for a visible
    // bonus mark, a dot for none.
    for (size_t i = 1; i < list->childCount(); ++i) marks += Part(list->GetChild(i), "Bonus")->activeSelf() ? 'B' : '.';
    return marks;
  };
  God().SetCurrentLevelIndex(4);
  // Skin levels are 0, 2, 4, 6, 8 and 10. With index 4 current, 0 and 2 are behind, which leaves
  // marks at 4, 6, 8 and 10.
  EXPECT_EQ(bonusMarks(), "....B.B.B.B");  // done levels show none
  // Every skin owned: no marker anywhere.
  auto* shop = M<ShopManager>();
  while (auto next = shop->GetNextSkin(Data::SkinType::Skin)) shop->AddSkin(*next);
  // The loop above ended because GetNextSkin returned null. Levels and index are unchanged, so the
  // missing skins alone account for the eleven dots.
  EXPECT_EQ(bonusMarks(), "...........");
}

#ifdef TOVRIK_DEV_BUILD
TEST_F(ResultWindowsTest, CheatsJumpToALevelAndGrantTheNextSkin) {
  auto* shop = M<ShopManager>();
  // Held from before the grant, since afterwards GetNextSkin would name a different skin and the
  // amounts could not be checked.
  auto next = shop->GetNextSkin(Data::SkinType::Skin);
  engine::Node* w = Open<CheatsWindow>();
  ASSERT_TRUE(Tap(w, "GrantSkinButton"));
  EXPECT_EQ(God().GetResourceAmount(next->Ident), 1);
  // These taps step the level chosen in the window, counted from 0, so three of them make the jump
  // land on index 3.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap(w, "NextLevelButton"));
  ASSERT_TRUE(Tap(w, "GoToLevelButton"));
  EXPECT_EQ(God().CurrentLevelIndex(), 3);
  EXPECT_FALSE(Ui().HasWindow<CheatsWindow>());
  Seconds(1.5);
  w = Open<CheatsWindow>();
  ASSERT_TRUE(Tap(w, "ResetSaveButton"));
  // The first half left the index at 3 and the skin amount at 1, so both zeros can only come from
  // the reset.
  EXPECT_EQ(God().CurrentLevelIndex(), 0);
  EXPECT_EQ(God().GetResourceAmount(next->Ident), 0);
}
#endif

}  // namespace
