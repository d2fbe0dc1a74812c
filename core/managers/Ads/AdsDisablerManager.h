#pragma once
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace ru::tovrik::core::Data::Dynamic::User {
class UserData;
}

namespace ru::tovrik::core::Managers::Ads {

class AdsManager;

// Switches interstitials and banners off while the user owns the ads-disabler resource, and offers the
// purchase of that resource. Ownership is the only switch: whoever grants the resource turns ads off,
// losing it turns them on again, within the same call chain as the change of the user data.
class AdsDisablerManager : public engine::Behaviour, public IBaseManager {
 public:
  // Before the first frame: looks up its collaborators, subscribes to user data changes, UpdateAds once.
  void Start() override;

  // Sets the advertising manager's disabled switch to whether the user holds at least 1 of the resource.
  void UpdateAds();
  // Handler of the user data's changed event.
  void OnGodResourcesChanged();
  // Buys the ads-disabler chest through the purchase manager (bound to a designer button).
  void BuyAdsDisabler();

  static void Actions(engine::ActionTable<AdsDisablerManager>& t) { t("BuyAdsDisabler", &AdsDisablerManager::BuyAdsDisabler); }

 private:
  engine::Ref<AdsManager> _adsManager;
  Data::Dynamic::User::UserData* _god = nullptr;
  std::string _adsDisablerIdent;
};

}  // namespace ru::tovrik::core::Managers::Ads
