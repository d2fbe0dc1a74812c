#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Utils {

// Shows one of several texts: before its first frame it picks one of Terms at random and gives it to the
// localized text component on its object.
class RandomLocalization final : public engine::Behaviour {
 public:
  std::vector<std::string> Terms;

  template <class V>
  void Visit(V& v) {
    v("Terms", Terms);
  }
  void Start() override;
};

}  // namespace ru::tovrik::core::Utils
