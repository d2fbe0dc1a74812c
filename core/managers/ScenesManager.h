#pragma once
#include <optional>
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace k {
// Scene names (callers pass the literal names).
struct Scenes {
  static constexpr const char* SAMPLE_SCENE = "SampleScene";
  static constexpr const char* SHOP_SCENE = "ShopScene";
  static constexpr int TOTAL_SCENES = 2;
};
}  // namespace k

namespace ru::tovrik::core::Managers {

// Switches scenes behind a white full-screen fade and remembers the scene active when the last switch began.
class ScenesManager : public engine::Behaviour, public IBaseManager {
 public:
  // Ignored when the target equals GetNextOrCurrentState() and force is false; otherwise abandons a
  // waiting switch and starts a new one.
  void SwitchToScene(const std::string& sceneName, bool force);
  // Name of the engine's active scene.
  std::string GetCurrentState() const;
  // While a fade runs, the scene it is heading for; otherwise the active scene.
  std::string GetNextOrCurrentState() const;
  // Active scene when the last switch began ("" until the first switch).
  std::string GetPreviousState() const { return _previousSceneName.value_or(""); }

  template <class V>
  void Visit(V& v) {}

 private:
  engine::Routine SwitchRoutine(std::string sceneName);
  std::optional<std::string> _nextSceneName;
  std::optional<std::string> _previousSceneName;
};

}  // namespace ru::tovrik::core::Managers
