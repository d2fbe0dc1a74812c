/*
 * Keeps a count of consent notifications and the latest answer, which is read from PrivacyManager
 * again each time.
 */
#include "game/ChinaPrivacyManager.h"

#include "core/managers/GameManager.h"
#include "core/managers/PrivacyManager.h"
#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::game {

void ChinaPrivacyManager::Start() {
  auto* privacy = core::GameManager::instance->GetManager<core::PrivacyManager>();
  // Subscribing must come before Check, or an announcement made during that call would be missed.
  privacy->OnChanged.Add(this, &ChinaPrivacyManager::OnPrivacyAccepted);
  privacy->Check();
}

void ChinaPrivacyManager::OnPrivacyAccepted() {
  ++_notifications;
  _lastAccepted = core::GameManager::instance->GetManager<core::PrivacyManager>()->Accepted();
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ChinaPrivacyManager, "ChinaPrivacyManager");
