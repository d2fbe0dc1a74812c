#pragma once
#include "core/data/BaseStaticData.h"

namespace ru::tovrik::core::Data::Static {

// Anything a user can own in amounts: soft currency, skins, the ads disabler.
class ResourceStaticData : public BaseStaticData {
 public:
  std::string GetSubFolderName() const override { return "Resources"; }

  template <class V>
  void Visit(V& v) {
    BaseStaticData::Visit(v);
  }
};

}  // namespace ru::tovrik::core::Data::Static
