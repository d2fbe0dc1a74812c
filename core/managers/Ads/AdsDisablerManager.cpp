/*
 * Turns ownership of one designer-chosen resource into the advertising switch. Start caches the
 * resource's identifier and the user data, subscribes to changes and evaluates ownership once;
 * after that each change event evaluates it again and hands the result to AdsManager. Buying goes
 * through ShopManager and does not touch the switch here: a purchase takes effect through the user
 * data event.
 */
#include "core/managers/Ads/AdsDisablerManager.h"

#include "core/data/ChestPartItemType.h"
#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/Shop/ShopManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"

namespace ru::tovrik::core::Managers::Ads {

void AdsDisablerManager::Start() {
  auto* gm = GameManager::instance;
  _adsManager = gm->GetManager<AdsManager>();
  _god = &gm->GetManager<Data::Dynamic::DynamicDataContainer>()->God();
  const auto& params = gm->GetManager<Data::Static::StaticDataContainer>()->AdsParams;
  _adsDisablerIdent = params.AdsDisablerResource ? params.AdsDisablerResource->Ident : std::string();
  if (_adsDisablerIdent.empty()) engine::Log::Warning("AdsDisablerManager: no ads-disabler resource is set");
  _god->UserDataChangedEvent.Add(this, &AdsDisablerManager::OnGodResourcesChanged);
  // The subscription reports later changes only, so a resource already owned at start needs this
  // direct call.
  UpdateAds();
}

void AdsDisablerManager::UpdateAds() {
  // Both are null until Start has run, so an early call does nothing.
  if (!_adsManager || !_god) return;
  // Without a designer-set resource nobody can own it: ads stay on.
  bool owned = !_adsDisablerIdent.empty() && _god->HasItem(Data::Static::ChestPartItemType::Resource, _adsDisablerIdent, 1);
  _adsManager->SetInterstitialDisabled(owned);
}

void AdsDisablerManager::OnGodResourcesChanged() { UpdateAds(); }

void AdsDisablerManager::BuyAdsDisabler() {
  auto* gm = GameManager::instance;
  const auto& params = gm->GetManager<Data::Static::StaticDataContainer>()->AdsParams;
  if (!params.AdsDisablerChest) {
    engine::Log::Warning("AdsDisablerManager: no ads-disabler chest is set");
    return;
  }
  gm->GetManager<Shop::ShopManager>()->Buy(params.AdsDisablerChest.get());
}

}  // namespace ru::tovrik::core::Managers::Ads

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::Ads::AdsDisablerManager, "AdsDisablerManager");
