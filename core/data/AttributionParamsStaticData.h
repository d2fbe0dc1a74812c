#pragma once
#include <string>

namespace ru::tovrik::core::Data::Static {

// Identifiers of the outside attribution services behind the analytics. The designer fills them in the
// static data; this game reads none of them.

struct AppsflyerParamsStaticData {
  std::string DevKey;
  std::string IosAppId;
  bool IosWaitForAdsInitialization = false;
  bool AndroidWairForAdsInitialization = false;  // the stored name, misspelt as it is authored

  template <class V>
  void Visit(V& v) {
    v("DevKey", DevKey);
    v("IosAppId", IosAppId);
    v("IosWaitForAdsInitialization", IosWaitForAdsInitialization);
    v("AndroidWairForAdsInitialization", AndroidWairForAdsInitialization);
  }
};

struct TenjinParamsStaticData {
  std::string ApiKey;

  template <class V>
  void Visit(V& v) {
    v("ApiKey", ApiKey);
  }
};

}  // namespace ru::tovrik::core::Data::Static
