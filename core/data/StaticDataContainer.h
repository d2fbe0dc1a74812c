#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/AdsNetworkParamsStaticData.h"
#include "core/data/AdsParamsStaticData.h"
#include "core/data/AnalyticsParamsStaticData.h"
#include "core/data/AttributionParamsStaticData.h"
#include "core/data/BaseParamsStaticData.h"
#include "core/data/ChestStaticData.h"
#include "core/data/PrivacyParamsStaticData.h"
#include "core/data/RateUsParamsStaticData.h"
#include "core/data/ResourceStaticData.h"
#include "core/managers/IBaseManager.h"
#include "engine/assets/Asset.h"

namespace ru::tovrik::core::Data::Static {

// The designer's read-only data record (resource "StaticData"), registered as a manager at start-up.
class StaticDataContainer : public engine::Asset, public IBaseManager {
 public:
  BaseParamsStaticData BaseParams;
  PrivacyParamsStaticData PrivacyParams;
  RateUsParamsStaticData RateUsParams;
  AdsParamsStaticData AdsParams;
  AnalyticsParamsStaticData AnalyticsParams;
  // List order is lookup order.
  std::vector<std::shared_ptr<ResourceStaticData>> ResourcesStatic;
  std::vector<std::shared_ptr<ChestStaticData>> ChestsStatic;
  // Identifiers of the outside advertising networks and attribution services (not read by this game).
  ApplovinParamsStaticData ApplovinParams;
  MaxApplovinParamsStaticData MaxApplovinParams;
  AppodealParamsStaticData AppodealParams;
  HMSParamsStaticData HMSParams;
  AppKeyParamsStaticData AppKeyParams;
  AppsflyerParamsStaticData AppsflyerParams;
  TenjinParamsStaticData TenjinParams;

  // The first resource with this Ident; null when none.
  std::shared_ptr<ResourceStaticData> GetResourceByIdent(const std::string& ident) const;
  // The first chest with this Ident; null when none.
  std::shared_ptr<ChestStaticData> GetChestByIdent(const std::string& ident) const;
  // Every chest whose Ident ends with the postfix, in list order.
  std::vector<std::shared_ptr<ChestStaticData>> GetChestsByIdentPostfix(const std::string& identPostfix) const;
  // Every chest of that Type, in list order.
  std::vector<std::shared_ptr<ChestStaticData>> GetChestsByType(const std::string& chestType) const;

  // Serializer hooks: the container keeps no derived state, so there is nothing to do either way.
  void OnBeforeSerialize() {}
  void OnAfterDeserialize() {}

  // The container registered with the running game's root, or null before start-up (and in tools).
  static StaticDataContainer* Current();

  template <class V>
  void Visit(V& v) {
    v("BaseParams", BaseParams);
    v("PrivacyParams", PrivacyParams);
    v("RateUsParams", RateUsParams);
    v("AdsParams", AdsParams);
    v("AnalyticsParams", AnalyticsParams);
    v("ResourcesStatic", ResourcesStatic);
    v("ChestsStatic", ChestsStatic);
    v("ApplovinParams", ApplovinParams);
    v("MaxApplovinParams", MaxApplovinParams);
    v("AppodealParams", AppodealParams);
    v("HMSParams", HMSParams);
    v("AppKeyParams", AppKeyParams);
    v("AppsflyerParams", AppsflyerParams);
    v("TenjinParams", TenjinParams);
  }
};

}  // namespace ru::tovrik::core::Data::Static
