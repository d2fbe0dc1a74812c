#pragma once
#include <functional>
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core {

// The consent gate: whether the player accepted the privacy policy and the terms of service (stored in
// the dynamic data container's Privacy record), the two documents, and an event announcing consent.
class PrivacyManager : public engine::Behaviour, public IBaseManager {
 public:
  // Raised by Check when consent is in place and by every Accept.
  engine::Event<> OnChanged;

  // True when the gate is off (PrivacyParams.Enabled false) or the stored status is Accepted.
  bool Accepted() const;
  // Raises OnChanged when consent is in place; otherwise nothing (it opens no window).
  void Check();
  // Stores Accepted (saved under "privacy" when it changed), then raises OnChanged on every call.
  void Accept();
  // Opens the publisher's privacy page (a build setting, not the static record's address).
  void OpenPrivacyPolicy();
  // Opens PrivacyParams.TermsOfServiceURL.
  void OpenTermsOfService();

  // The publisher's privacy page, a build setting. The publisher layer (which owns the build settings and
  // sits above this one) installs the source; without one the release's address is used.
  static std::string PublisherPrivacyPageUrl();
  static void SetPublisherPrivacyPageUrlSource(std::function<std::string()> source);
};

}  // namespace ru::tovrik::core
