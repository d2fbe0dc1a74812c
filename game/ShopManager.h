#pragma once
#include <memory>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "game/data/SkinType.h"

namespace ru::tovrik::core::Data::Static {
class ResourceStaticData;
}

namespace ru::tovrik::game {

// The skin collection: which skin to offer next, owning and wearing skins. Keeps no state: ownership is
// a Resource item of at least 1 in the user record, the worn skin is GameUserData::SkinResourceIdent.
class ShopManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  using ResourceStaticData = ::ru::tovrik::core::Data::Static::ResourceStaticData;

  // The first skin of the effective list that the user does not own; null when every one is owned.
  std::shared_ptr<ResourceStaticData> GetNextSkin(Data::SkinType skinType);
  // One more of the skin's resource for the user.
  void AddSkin(const ResourceStaticData& resourceStaticData);
  // Wears the skin (for the first kind whose list holds it); a record in no list changes nothing.
  // Ownership is not checked.
  void ActivateSkin(const ResourceStaticData& resourceStaticData);
  void ActivateSkinByType(const ResourceStaticData& resourceStaticData, Data::SkinType skinType);
  // True when the worn skin's record is this very record.
  bool IsActiveSkin(const ResourceStaticData& resourceStaticData);
  // The next unowned skin becomes owned and worn; nothing when none is left.
  void AddNextSkin(Data::SkinType skinType);
};

}  // namespace ru::tovrik::game
