#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::game {

// Developer cheats: in development builds the Tab key (or OpenCheats) opens the cheats window (jump to a
// level, grant the next skin, reset the save). Release builds carry no cheats: the manager does nothing.
class CheatsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  template <class V>
  void Visit(V& v) {}

  void Update() override;
  // Opens the cheats window when it is not open (development builds); false otherwise.
  bool OpenCheats();
};

}  // namespace ru::tovrik::game
