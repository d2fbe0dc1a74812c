#pragma once
#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::game::Data {

// The game's static data: levels, game parameters and the skin catalogue on top of the framework's.
class GameStaticDataContainer : public ::ru::tovrik::core::Data::Static::StaticDataContainer {
 public:
  template <class V>
  void Visit(V& v) {
    StaticDataContainer::Visit(v);
  }
};

}  // namespace ru::tovrik::game::Data
