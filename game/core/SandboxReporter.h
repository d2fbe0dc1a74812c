#pragma once
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

class Character;
class LevelButton;

// Development-scene narrator: logs, with game times, every figure's exit and death, scripted button taps
// (Buttons[i] is tapped at TapTimes[i] seconds), and a summary of every figure (and of the Watched objects)
// when the run ends, so a
// headless run of a mechanism scene can be checked by reading its log.
class SandboxReporter : public engine::Behaviour {
 public:
  std::vector<float> TapTimes;
  std::vector<engine::Ref<LevelButton>> Buttons;
  std::vector<engine::Ref<engine::Node>> Watched;  // other objects whose positions the summaries list
  float SummaryInterval = 0.0f;  // seconds between position lines of every figure (0: none)

  // The summary line of every figure: alive/dead/exited and where it is.
  void Summary();
  const std::vector<std::string>& events() const { return _events; }

  template <class V>
  void Visit(V& v) {
    v("TapTimes", TapTimes);
    v("Buttons", Buttons);
    v("Watched", Watched);
    v("SummaryInterval", SummaryInterval);
  }
  void Start() override;
  void Update() override;
  // The run ends (the sim command quits the application): the summary.
  void OnApplicationQuit() override;

 private:
  void Report(const std::string& line);
  std::vector<engine::Ref<Character>> _characters;
  std::vector<std::string> _events;
  size_t _nextTap = 0;
  double _nextSummary = 0.0;
};

}  // namespace ru::tovrik::game
