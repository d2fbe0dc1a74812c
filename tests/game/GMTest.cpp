// The game's root: the framework's start-up order followed by the game's own managers, over the game's
// data containers.
#include <algorithm>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/DynamicDataContainer.h"
#include "core/managers/GameManager.h"
#include "game/data/GameDynamicDataContainer.h"
#include "tests/support/GameTest.h"
#include "tests/support/ManagerNames.h"

namespace {

using ru::tovrik::core::GameManager;

using GMTest = tests::GameTest;

// The names are compared in registration order, so moving a manager in the start-up code fails
// here even if none is lost. The game's two data containers stand among the framework's managers,
// and the two ShopManager entries differ by namespace alone.
TEST_F(GMTest, StartUpRegistersTheFrameworkThenTheGameInOrder) {
  auto* root = GameManager::instance;
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names = tests::RegisteredManagerNames(*root);
  std::vector<std::string> expected = {
      "ru.tovrik.core.Managers.RoutineManager",
      "TovrikCore.Scripts.ru.tovrik.core.Managers.LocalizationManager",
      "ru.tovrik.game.Data.GameStaticDataContainer",
      "ru.tovrik.core.Managers.Ads.AdsManager",
      "ru.tovrik.core.Managers.Analytics.AnalyticsManager",
      "ru.tovrik.core.UI.UiManager",
      "ru.tovrik.core.Managers.ChestsManager",
      "ru.tovrik.game.Data.GameDynamicDataContainer",
      "ru.tovrik.core.Managers.ServerManager",
      "ru.tovrik.core.Managers.Shop.ShopManager",
      "ru.tovrik.core.Managers.ScenesManager",
      "ru.tovrik.core.Managers.Vibro.VibroManager",
      "TovrikCore.Scripts.ru.tovrik.core.Managers.Rate.RateUsManager",
      "ru.tovrik.core.Managers.Ads.AdsDisablerManager",
      "ru.tovrik.core.PrivacyManager",
      "ru.tovrik.core.Managers.Sound.SoundManager",
      "ru.tovrik.game.RewardedManager",
      "ru.tovrik.core.Managers.Integrations.VantorIntegrationManager",
      "ru.tovrik.game.ShopManager",
      "ru.tovrik.game.SampleSceneManager",
      "ru.tovrik.game.ShopSceneManager",
      "ru.tovrik.game.CheatsManager",
      "ru.tovrik.game.ChinaPrivacyManager",
  };
  // A shorter list has to stop the test here, because the resize below would fill it up with empty
  // names.
  ASSERT_GE(names.size(), expected.size());
  // Just the first 23 names are compared, so managers registered after these do not break the
  // test.
  names.resize(expected.size());
  EXPECT_EQ(names, expected);
}

// The framework finds the game's container under the framework's type, at the same address.
TEST_F(GMTest, TheGamesDataContainerIsFoundUnderTheFrameworksType) {
  using Base = ru::tovrik::core::Data::Dynamic::DynamicDataContainer;
  auto* root = GameManager::instance;
  auto* game = root->GetManager<ru::tovrik::game::Data::GameDynamicDataContainer>();
  auto* base = root->GetManager<Base>();
  // A cast to a base class can shift the pointer when a class has several bases. Comparing both as
  // void* shows that the base part starts at the object's own address.
  EXPECT_EQ(static_cast<void*>(game), static_cast<void*>(static_cast<Base*>(game)));
  EXPECT_EQ(static_cast<Base*>(game), base);
  // Exactly one entry may be keyed by the framework's type, so the game's container takes that
  // place and no second container is registered beside it.
  auto underBase = std::count_if(root->managers().begin(), root->managers().end(),
                                 [](auto& entry) { return entry.first == std::type_index(typeid(Base)); });
  EXPECT_EQ(underBase, 1);
}

}  // namespace
