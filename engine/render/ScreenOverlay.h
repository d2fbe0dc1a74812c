#pragma once
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

// A full-screen flat colour drawn in front of everything (above every canvas with a lower sortingOrder).
// Used by full-screen fades; headless runs keep the values only.
class ScreenOverlay final : public Behaviour {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 0.0f};
  int sortingOrder = 32000;

  template <class V>
  void Visit(V& v) {
    v("color", color);
    v("sortingOrder", sortingOrder);
  }
};

}  // namespace engine
