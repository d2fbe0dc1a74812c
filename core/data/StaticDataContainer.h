#pragma once
#include "core/managers/IBaseManager.h"
#include "engine/assets/Asset.h"

namespace ru::tovrik::core::Data::Static {

// The designer's read-only data asset "StaticData", registered as a manager at start-up.
class StaticDataContainer : public engine::Asset, public ::ru::tovrik::core::IBaseManager {
 public:
  template <class V>
  void Visit(V& v) {}
};

}  // namespace ru::tovrik::core::Data::Static
