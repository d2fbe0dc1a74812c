#pragma once
#include <memory>

#include "engine/core/Behaviour.h"

namespace analytics_sdk {
class AnalyticsAccount;
}

namespace ru::tovrik::publisher {

// Starts the analytics SDK (id and channel from the publisher's tools class) and the crash reporter
// before its first frame; tells the analytics SDK that the game's use ends when it is destroyed.
class ServicesStarter final : public engine::Behaviour {
 public:
  static constexpr const char* CRASH_REPORTER_READY = "crash reporter initialized";

  // The analytics account registered at start-up.
  std::shared_ptr<analytics_sdk::AnalyticsAccount> account;

  void Start() override;
  void OnDestroy() override;

  // Folders the services write to, below the state folder of the engine's data folder.
  static std::string AnalyticsFolder();
  static std::string CrashFolder();

 private:
  void InitCrashReporter();
};

}  // namespace ru::tovrik::publisher
