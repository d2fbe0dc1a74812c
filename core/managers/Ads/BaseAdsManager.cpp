/*
 * Records that a network has started and tells subscribers through its own event.
 */
#include "core/managers/Ads/BaseAdsManager.h"

namespace ru::tovrik::core::Managers::Ads {

void BaseAdsManager::SetInitialized(bool value) {
  if (value == _initialized) return;
  _initialized = true;
  OnInitialized.Raise();
}

}  // namespace ru::tovrik::core::Managers::Ads
