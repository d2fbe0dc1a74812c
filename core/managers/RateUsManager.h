#pragma once
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"

namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate {

// Opens the game's store page for a rating: "appmarket://details?id={0}" for identifiers containing
// ".huawei" or ".HUAWEI", otherwise "market://details?id={0}".
class RateUsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  template <class V>
  void Visit(V& v) {}

  // Asks the system to open the store address of this application; nothing is awaited.
  void Show();
  // The store address for an application identifier.
  static std::string StoreUrl(const std::string& identifier);
};

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate
