#pragma once
#include <string>

namespace ru::tovrik::core::Data::Static {

// Whether the consent is asked and where its pages are.
struct PrivacyParamsStaticData {
  bool Enabled = true;  // the gate is on unless the designer turns it off
  std::string TermsOfServiceURL;
  std::string PrivacyPolicyURL;

  template <class V>
  void Visit(V& v) {
    v("Enabled", Enabled);
    v("TermsOfServiceURL", TermsOfServiceURL);
    v("PrivacyPolicyURL", PrivacyPolicyURL);
  }
};

}  // namespace ru::tovrik::core::Data::Static
