#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/managers/ServerManager.h"
#include "core/ui/UiManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace tovrik_test {

// A fresh headless engine with a bare root object: a GameManager whose start-up registers nothing, the
// static data made in code, and a fixed "now" for every stored time. Tests register the managers they
// need in the start-up order.
class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    ru::tovrik::core::Utils::TimeUtils::SetClock([this] { return now; });
    root = engine::Node::Create("Root");
    gm = root->AddComponent<ru::tovrik::core::GameManager>();
    statics = std::make_shared<ru::tovrik::core::Data::Static::StaticDataContainer>();
    gm->AddManager(std::static_pointer_cast<ru::tovrik::core::IBaseManager>(statics));
  }
  void TearDown() override {
    eng.reset();
    ru::tovrik::core::Utils::TimeUtils::SetClock({});
  }

  // Registers the framework's managers up to the persistence layer, in the start-up order (the static data
  // is already there): localization, analytics, the window manager, chests, the dynamic data, ServerManager (which loads the
  // store at once). Register an AnalyticsManager subclass first to record the reports.
  void RegisterUpToServer() {
    gm->AddManager<TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager>();
    if (!gm->HasManager<ru::tovrik::core::Managers::Analytics::AnalyticsManager>())
      gm->AddManager<ru::tovrik::core::Managers::Analytics::AnalyticsManager>();
    gm->AddManager<ru::tovrik::core::UI::UiManager>();
    gm->AddManager<ru::tovrik::core::Managers::ChestsManager>();
    dynamic = std::make_shared<ru::tovrik::core::Data::Dynamic::DynamicDataContainer>();
    gm->AddManager(std::static_pointer_cast<ru::tovrik::core::IBaseManager>(dynamic));
    server = gm->AddManager<ru::tovrik::core::Managers::ServerManager>();
  }

  double now = 1'700'000'000.0;
  std::unique_ptr<engine::Engine> eng;
  engine::Node* root = nullptr;
  ru::tovrik::core::GameManager* gm = nullptr;
  std::shared_ptr<ru::tovrik::core::Data::Static::StaticDataContainer> statics;
  std::shared_ptr<ru::tovrik::core::Data::Dynamic::DynamicDataContainer> dynamic;
  ru::tovrik::core::Managers::ServerManager* server = nullptr;
};

}  // namespace tovrik_test
