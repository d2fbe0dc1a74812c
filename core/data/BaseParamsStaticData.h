#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/ChestStaticData.h"

namespace ru::tovrik::core::Data::Static {

// First-run grants and app identifiers.
struct BaseParamsStaticData {
  std::string Credits;  // not read by the game
  std::vector<std::shared_ptr<ChestStaticData>> UserFirstInitChests;
  std::vector<std::shared_ptr<ChestStaticData>> IosUserFirstInitChests;  // not read by this build
  std::vector<std::shared_ptr<ChestStaticData>> AndroidUserFirstInitChests;
  std::string IosAppId;  // not read by this build

  template <class V>
  void Visit(V& v) {
    v("Credits", Credits);
    v("UserFirstInitChests", UserFirstInitChests);
    v("IosUserFirstInitChests", IosUserFirstInitChests);
    v("AndroidUserFirstInitChests", AndroidUserFirstInitChests);
    v("IosAppId", IosAppId);
  }
};

}  // namespace ru::tovrik::core::Data::Static
