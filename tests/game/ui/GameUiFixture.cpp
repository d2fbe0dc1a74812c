/*
 * Turns an analytics event into one short text line and hooks that recorder into the game's
 * analytics manager during set-up, so a test can read back what was sent, in order.
 */
#include "tests/game/ui/GameUiFixture.h"

#include "engine/assets/TypeRegistry.h"

namespace gameui {

void RecordingAnalytics::SendEvent(const ru::tovrik::core::Managers::Analytics::AnalyticsEvent& e) {
  std::string line = e.Name();
  if (e.Params()) {
    auto get = [&](const char* key) -> std::string {
      auto it = e.Params()->find(key);
      if (it == e.Params()->end()) return "";
      if (auto* s = std::get_if<std::string>(&it->second)) return *s;
      if (auto* i = std::get_if<int32_t>(&it->second)) return std::to_string(*i);
      return "?";
    };
    // Appended piece by piece: `":" + std::string&&` trips a false -Wrestrict in GCC 12.
    auto add = [&](const std::string& part) {
      line += ':';
      line += part;
    };
    if (e.Name() == "rate_us") {
      // Both parts go in even when a key is missing: without rate_result the line ends as
      // "rate_us:reason:".
      add(get("show_reason"));
      add(get("rate_result"));
    } else if (!get("result").empty()) {
      add(get("result"));
    }
  }
  events.push_back(line);
}

void GameUiTest::SetUp() {
  GameTest::SetUp();
  analytics = M<ru::tovrik::core::Managers::Analytics::AnalyticsManager>()->AddManager<RecordingAnalytics>();
}

}  // namespace gameui
