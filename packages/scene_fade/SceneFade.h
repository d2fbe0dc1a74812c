#pragma once
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace scene_fade {

// Full-screen fade that loads a scene at full opacity.
//
// Fade(scene, colour, speed): when a fade is already in progress it only logs; otherwise it sets the
// in-progress flag, puts a full-screen overlay in front of everything, raises its opacity from 0 to 1 at
// `speed` per second of game time, loads the scene in place of the current one, lowers the opacity back
// to 0 at the same rate, then clears the flag and removes the overlay. With speed 2 each half takes 0.5 s.
class SceneFade final : public engine::Behaviour {
 public:
  static bool IsFading();
  static void Fade(const std::string& sceneName, const glm::vec4& color, float speed);

  void OnDestroy() override;

 private:
  engine::Routine Run(std::string sceneName, float speed);
};

}  // namespace scene_fade
