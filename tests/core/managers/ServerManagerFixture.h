#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/data/TimeUtils.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/Analytics/BaseAnalyticsManager.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/ServerManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/TestSupport.h"

namespace tovrik_test {

// Counts the first-start report of the analytics managers.
struct RegistrationCounter : ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
  static inline int registrations = 0;
  void SendRegistrationCompleted() override { ++registrations; }
};

// Loading and saving the player's records through the part of the start-up order the persistence
// manager relies on (static data, analytics, chests, the dynamic data, ServerManager), over the given
// container types and the static data of the content in assetsDir ("" for the shipped content). The
// store file lives in a data folder kept across Restart().
template <class StaticData, class DynamicData>
class ServerManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistrationCounter::registrations = 0;
    dataDir = engine::platform::MakeTemporaryFolder("tovrik-save");
    log = std::make_unique<tests::LogCapture>();
    ru::tovrik::core::Utils::TimeUtils::SetClock([this] { return now; });
  }
  void TearDown() override {
    engine.reset();
    log.reset();
    ru::tovrik::core::Utils::TimeUtils::SetClock(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  std::string StoreFile() const { return (std::filesystem::path(dataDir) / "prefs.sqlite").string(); }

  // Writes records straight into the store file, as an earlier run (or a damaged disk) left them.
  void Seed(const std::map<std::string, std::string>& records) {
    engine::Prefs prefs(StoreFile());
    for (auto& [key, text] : records) prefs.SetString(key, text);
    ASSERT_TRUE(prefs.Save());
  }
  // What is on disk now (read by a second connection, as the next run would).
  std::string OnDisk(const std::string& key) {
    engine::Prefs prefs(StoreFile());
    return prefs.GetString(key, "<absent>");
  }
  // An empty store in a fresh data folder, for the next case of a table.
  void Reset() {
    engine.reset();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    log = std::make_unique<tests::LogCapture>();
  }

  void Start() {
    engine::EngineOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    engine = std::make_unique<engine::Engine>(std::move(options));
    auto* node = engine::Node::Create("Root");
    root = node->AddComponent<ru::tovrik::core::GameManager>();
    auto data = engine->resources().template Load<StaticData>("StaticData");
    ASSERT_NE(data, nullptr) << engine->resources().lastError();
    root->AddManager(std::static_pointer_cast<ru::tovrik::core::IBaseManager>(data));
    root->template AddManager<ru::tovrik::core::Managers::Analytics::AnalyticsManager>()
        ->template AddManager<RegistrationCounter>();
    root->template AddManager<ru::tovrik::core::Managers::ChestsManager>();
    root->AddManager(std::static_pointer_cast<ru::tovrik::core::IBaseManager>(std::make_shared<DynamicData>()));
    server = root->template AddManager<ru::tovrik::core::Managers::ServerManager>();
  }
  void Restart() {
    engine.reset();
    Start();
  }
  DynamicData& Data() { return *root->template GetManager<DynamicData>(); }
  decltype(auto) God() { return Data().God(); }
  int UserWrites() const { return log->Count("{\"_statistics\":"); }
  int Flushes() const { return log->Count("ServerManager.ForceSave"); }

  std::string assetsDir;
  double now = 1700000000.0;
  std::string dataDir;
  std::unique_ptr<tests::LogCapture> log;
  std::unique_ptr<engine::Engine> engine;
  ru::tovrik::core::GameManager* root = nullptr;
  ru::tovrik::core::Managers::ServerManager* server = nullptr;
};

}  // namespace tovrik_test
