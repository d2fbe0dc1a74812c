/*
 * Decides whether consent is in place from the static PrivacyParams and the stored Privacy record,
 * and tells listeners through OnChanged. Listeners must subscribe before Check, because the event
 * is raised during that call. Both documents open through the platform's URL call.
 */
#include "core/managers/PrivacyManager.h"

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/platform/OpenUrl.h"

namespace ru::tovrik::core {

namespace {
// Same address as the publisher build settings, for builds without the publisher layer.
constexpr const char* kDefaultPageUrl = "https://www.ostrel.com/privacy/tovrik.html";

std::function<std::string()>& PageUrlSource() {
  // Being local, it is constructed on first use, so a source can be installed even during static
  // initialization.
  static std::function<std::string()> source;
  return source;
}

Data::Dynamic::DynamicDataContainer& Dynamic() {
  return *GameManager::instance->GetManager<Data::Dynamic::DynamicDataContainer>();
}
const Data::Static::StaticDataContainer& Static() {
  return *GameManager::instance->GetManager<Data::Static::StaticDataContainer>();
}
}  // namespace

std::string PrivacyManager::PublisherPrivacyPageUrl() {
  auto& source = PageUrlSource();
  return source ? source() : std::string(kDefaultPageUrl);
}

void PrivacyManager::SetPublisherPrivacyPageUrlSource(std::function<std::string()> source) {
  PageUrlSource() = std::move(source);
}

bool PrivacyManager::Accepted() const {
  // With the gate off, the stored status is not even read.
  if (!Static().PrivacyParams.Enabled) return true;
  return Dynamic().Privacy.Status() == Data::Dynamic::PrivacyStatus::Accepted;
}

void PrivacyManager::Check() {
  if (Accepted()) OnChanged.Raise();
}

void PrivacyManager::Accept() {
  // The status goes in first, so a listener that calls Accepted already gets true.
  Dynamic().Privacy.SetStatus(Data::Dynamic::PrivacyStatus::Accepted);
  OnChanged.Raise();
}

void PrivacyManager::OpenPrivacyPolicy() { engine::platform::OpenUrl(PublisherPrivacyPageUrl()); }

void PrivacyManager::OpenTermsOfService() { engine::platform::OpenUrl(Static().PrivacyParams.TermsOfServiceURL); }

}  // namespace ru::tovrik::core

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::PrivacyManager, "PrivacyManager");
