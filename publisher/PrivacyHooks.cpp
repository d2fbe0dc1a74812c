// Gives the framework's consent gate the publisher's privacy page from the build settings (the framework
// cannot see this layer).
#include "core/managers/PrivacyManager.h"
#include "publisher/BuildSettings.h"

namespace {

struct PrivacyHooks {
  PrivacyHooks() {
    ru::tovrik::core::PrivacyManager::SetPublisherPrivacyPageUrlSource(
        [] { return ru::tovrik::publisher::BuildSettings::Current().PublisherPrivacyPageUrl; });
  }
};
const PrivacyHooks installPrivacyHooks;

}  // namespace
