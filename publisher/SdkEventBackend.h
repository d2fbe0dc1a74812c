#pragma once
#include "core/managers/Analytics/BaseAnalyticsManager.h"

namespace engine {
class Engine;
}

namespace ru::tovrik::publisher {

// Analytics back-end of desktop runs: hands every event the game reports (the integration events of
// level start and finish, advertisements and rewarded videos) to the desktop SDK stand-in, which keeps
// them as playtest records. Does nothing when the engine has no SDK stand-in.
class SdkEventBackend : public ::ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
 public:
  void SendEvent(const ::ru::tovrik::core::Managers::Analytics::AnalyticsEvent& analyticsEvent) override;
  void SendProgressionEvent(const ::ru::tovrik::core::Managers::Analytics::AnalyticsProgressionEvent& analyticsEvent) override;

  // Adds the back-end to the game's analytics manager as soon as a scene brings up the game root (and
  // again for a new root); a root that has one keeps it.
  static void AttachWhenGameStarts(engine::Engine& engine);
};

}  // namespace ru::tovrik::publisher
