#pragma once
#include "core/managers/IBaseManager.h"

namespace ru::tovrik::core::Data::Dynamic {

// Everything particular to one player: items, name, statistics, consent, chest progress.
class DynamicDataContainer : public ::ru::tovrik::core::IBaseManager {
 public:
  virtual ~DynamicDataContainer() = default;
};

}  // namespace ru::tovrik::core::Data::Dynamic
