#include "core/managers/PrivacyManager.h"

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/platform/OpenUrl.h"

namespace ru::tovrik::core {

namespace {
// Same default as the publisher build settings, so a build that never sets it still opens the right page.
std::string& PageUrl() {
  static std::string url = "https://www.ostrel.com/privacy/tovrik.html";
  return url;
}

Data::Dynamic::DynamicDataContainer& Dynamic() {
  return *GameManager::instance->GetManager<Data::Dynamic::DynamicDataContainer>();
}
const Data::Static::StaticDataContainer& Static() {
  return *GameManager::instance->GetManager<Data::Static::StaticDataContainer>();
}
}  // namespace

const std::string& PrivacyManager::PublisherPrivacyPageUrl() { return PageUrl(); }
void PrivacyManager::SetPublisherPrivacyPageUrl(std::string url) { PageUrl() = std::move(url); }

bool PrivacyManager::Accepted() const {
  if (!Static().PrivacyParams.Enabled) return true;
  return Dynamic().Privacy.Status() == Data::Dynamic::PrivacyStatus::Accepted;
}

void PrivacyManager::Check() {
  if (Accepted()) OnChanged.Raise();
}

void PrivacyManager::Accept() {
  Dynamic().Privacy.SetStatus(Data::Dynamic::PrivacyStatus::Accepted);
  OnChanged.Raise();
}

void PrivacyManager::OpenPrivacyPolicy() { engine::platform::OpenUrl(PublisherPrivacyPageUrl()); }

void PrivacyManager::OpenTermsOfService() { engine::platform::OpenUrl(Static().PrivacyParams.TermsOfServiceURL); }

}  // namespace ru::tovrik::core

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::PrivacyManager, "PrivacyManager");
