// The manager registry and the start-up order.
#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/managers/RoutineManager.h"
#include "engine/core/Node.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/FrameworkTest.h"
#include "tests/support/ManagerNames.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::IBaseManager;

// Unregistered derives straight from IBaseManager and not from Base, so no manager added in these
// tests can satisfy a lookup for it. First and Second share Base, which makes a lookup for Base
// ambiguous on purpose.
struct Base : engine::Behaviour, IBaseManager {};
struct First : Base {};
struct Second : Base {};
struct Unregistered : engine::Behaviour, IBaseManager {};

using GameManagerTest = tests::FrameworkTest;

// The whole list is compared, so adding, dropping or moving a start-up manager fails here and the
// expected order must be changed with it.
TEST_F(GameManagerTest, StartUpRegistersInOrder) {
  auto* root = GameManager::instance;
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names = tests::RegisteredManagerNames(*root);
  std::vector<std::string> expected = {
      "ru.tovrik.core.Managers.RoutineManager",
      "TovrikCore.Scripts.ru.tovrik.core.Managers.LocalizationManager",
      "ru.tovrik.core.Data.Static.StaticDataContainer",
      "ru.tovrik.core.Managers.Ads.AdsManager",
      "ru.tovrik.core.Managers.Analytics.AnalyticsManager",
      "ru.tovrik.core.UI.UiManager",
      "ru.tovrik.core.Managers.ChestsManager",
      "ru.tovrik.core.Data.Dynamic.DynamicDataContainer",
      "ru.tovrik.core.Managers.ServerManager",
      "ru.tovrik.core.Managers.Shop.ShopManager",
      "ru.tovrik.core.Managers.ScenesManager",
      "ru.tovrik.core.Managers.Vibro.VibroManager",
      "TovrikCore.Scripts.ru.tovrik.core.Managers.Rate.RateUsManager",
      "ru.tovrik.core.Managers.Ads.AdsDisablerManager",
      "ru.tovrik.core.PrivacyManager",
      "ru.tovrik.core.Managers.Sound.SoundManager",
  };
  EXPECT_EQ(names, expected);
}

// A lookup by base type has to search the entries for a manager that derives from it, then stores
// the hit under Base as well. The second lookup therefore leaves the registry size unchanged.
TEST_F(GameManagerTest, BaseTypeLookupIsEnteredUnderTheBaseType) {
  auto* root = GameManager::instance;
  auto* derived = root->AddManager<First>();
  auto* base = root->GetManager<Base>();
  EXPECT_EQ(base, static_cast<Base*>(derived));
  auto underBase = std::count_if(root->managers().begin(), root->managers().end(),
                                 [](auto& entry) { return entry.first == std::type_index(typeid(Base)); });
  EXPECT_EQ(underBase, 1);
  size_t before = root->managers().size();
  root->GetManager<Base>();
  EXPECT_EQ(root->managers().size(), before);  // found in step one now
}

// The lookup is repeated because the first one goes through the search and the second through the
// stored entry; both must give First, the earlier registration.
TEST_F(GameManagerTest, FirstRegisteredDerivedManagerWins) {
  auto* root = GameManager::instance;
  auto* first = root->AddManager<First>();
  root->AddManager<Second>();
  EXPECT_EQ(root->GetManager<Base>(), first);
  EXPECT_EQ(root->GetManager<Base>(), first);
}

// Asking with HasManager must not leave an entry behind, while GetManager throws with the type
// name written with a dot. RoutineManager is already registered at start-up, so adding it again is
// refused.
TEST_F(GameManagerTest, MissingAndDuplicateManagers) {
  auto* root = GameManager::instance;
  size_t before = root->managers().size();
  EXPECT_FALSE(root->HasManager<Unregistered>());
  EXPECT_EQ(root->managers().size(), before);
  try {
    root->GetManager<Unregistered>();
    FAIL() << "expected the lookup error";
  } catch (const ru::tovrik::core::NotImplementedError& e) {
    EXPECT_STREQ(e.what(), "Can't find requested manager (anonymous namespace).Unregistered");
  }
  EXPECT_THROW(root->AddManager<ru::tovrik::core::Managers::RoutineManager>(), std::invalid_argument);
}

// Only the surplus component goes, within one frame; its node stays alive and the first root
// remains the instance.
TEST_F(GameManagerTest, ASecondRootLosesItsRootComponent) {
  auto* first = GameManager::instance;
  auto* other = engine::Node::Create("SecondRoot");
  other->AddComponent<tests::FrameworkRoot>();
  Frames(1);
  EXPECT_EQ(GameManager::instance, first);
  EXPECT_EQ(other->GetComponent<tests::FrameworkRoot>(), nullptr);
  EXPECT_TRUE(other->IsAlive());
}

TEST_F(GameManagerTest, RootSurvivesSceneChanges) {
  auto* root = GameManager::instance;
  ASSERT_TRUE(E().scenes().LoadSceneNow("ShopScene"));
  Frames(1);
  EXPECT_EQ(GameManager::instance, root);
  // An equal pointer alone would not show that the object outlived the scene change.
  EXPECT_TRUE(root->IsAlive());
}

}  // namespace
