#pragma once
#include <string>
#include <vector>

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/Analytics/BaseAnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/ui/UiManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Node.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "tests/support/GameTest.h"
#include "tests/support/UiTap.h"

namespace gameui {

// Records every analytics event the game sends: "name" or "name:result" / "rate_us:reason:rating".
class RecordingAnalytics : public ru::tovrik::core::Managers::Analytics::BaseAnalyticsManager {
 public:
  std::vector<std::string> events;
  void SendEvent(const ru::tovrik::core::Managers::Analytics::AnalyticsEvent& e) override;
};

// The level scene with every manager registered, plus helpers for windows.
class GameUiTest : public tests::GameTest {
 protected:
  void SetUp() override;
  template <class T>
  T* M() {
    return ru::tovrik::core::GameManager::instance->GetManager<T>();
  }
  ru::tovrik::game::Data::GameUserData& God() { return M<ru::tovrik::game::Data::GameDynamicDataContainer>()->God(); }
  ru::tovrik::core::UI::UiManager& Ui() { return *M<ru::tovrik::core::UI::UiManager>(); }
  // Opens a window of class T and lets its fade-in finish.
  template <class T>
  engine::Node* Open() {
    engine::Node* w = Ui().OpenWindow<T>();
    Seconds(0.4);
    return w;
  }
  engine::Node* Part(engine::Node* window, const std::string& name) {
    return ru::tovrik::core::Utils::SceneObjectUtils::FindDescendentByPath(window, name);
  }
  bool Tap(engine::Node* window, const std::string& name) { return tests::TapNode(E(), Part(window, name)); }
  RecordingAnalytics* analytics = nullptr;
};

}  // namespace gameui
