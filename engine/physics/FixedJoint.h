#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Welds the body to the connected body (or the world) in their current relative pose.
class FixedJoint final : public Joint {
 public:
  template <class V>
  void Visit(V& v) {
    Joint::Visit(v);
  }
};

}  // namespace engine
