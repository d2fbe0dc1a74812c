#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace ru::tovrik::core::Managers {

// On-screen frame-rate counter: every updateInterval seconds it writes "{0:F2} FPS ({1:F1} ms)" into the
// text component on its object (the current rate, or a slowly learning median with showMedian). Without a
// text component it shows the same line in the immediate-mode pass.
class FPSDisplay final : public engine::Behaviour {
 public:
  float updateInterval = 0.5f;
  bool showMedian = false;
  float medianLearnrate = 0.05f;
  engine::Ref<engine::Text> uguiText;

  template <class V>
  void Visit(V& v) {
    v("updateInterval", updateInterval);
    v("showMedian", showMedian);
    v("medianLearnrate", medianLearnrate);
    v("uguiText", uguiText);
  }

  void Start() override;
  void Update() override;
  void OnGUI() override;

  float currentFPS() const { return _currentFPS; }
  float average() const { return _average; }
  float median() const { return _median; }
  const std::string& label() const { return _label; }
  // The counter's line for a rate.
  static std::string Format(float fps);

 private:
  float _accum = 0.0f;
  int _frames = 0;
  float _timeleft = 0.0f;
  float _currentFPS = 0.0f;
  float _average = 0.0f;
  float _median = 0.0f;
  std::string _label;
};

}  // namespace ru::tovrik::core::Managers
