/*
 * Polls the platform's reachability in every physics step and turns it into a flag plus a change
 * event.
 */
#include "core/managers/InternetManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Reachability.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::InternetManager, "InternetManager");

namespace ru::tovrik::core {

void InternetManager::FixedUpdate() {
  SetInternetAvailable(engine::platform::InternetReachability() != engine::platform::NetworkReachability::NotReachable);
}

void InternetManager::SetInternetAvailable(bool value) {
  // The flag starts false, so launching offline raises nothing.
  if (_internetAvailable == value) return;
  _internetAvailable = value;
  InternetAvailableChanged.Raise();
}

}  // namespace ru::tovrik::core
