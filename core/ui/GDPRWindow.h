#pragma once
#include "core/ui/BaseInfoWindow.h"

namespace ru::tovrik::core::UI::Windows {

// The consent window: the texts may show both document links (text parameters "privacy_policy_link" and
// "terms_of_service_link"); "PrivacyPolicyButton" and "TermsOfServiceButton" open the documents,
// "ExitButton" quits, "AcceptButton" (required) records consent and closes.
class GDPRWindow : public BaseInfoWindow {
 public:
  // Replaces the info window's set-up.
  void Init() override;
  void Destroy() override {}
  void OnPrivacyPolicyButtonClick();
  void OnTermsOfServiceButtonClick();
  void OnExitButtonClick();
  void OnAcceptButtonClick();
  static std::shared_ptr<engine::Prefab> GetTemplate();
};

}  // namespace ru::tovrik::core::UI::Windows
