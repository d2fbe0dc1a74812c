/*
 * Keeps a label in step with one resource amount in the user data. Enabling looks up the user data
 * and subscribes to its change event, each change runs UpdateCount, and disabling unsubscribes.
 */
#include "game/ui/ResourceCounter.h"

#include "core/data/DynamicDataContainer.h"
#include "core/data/UserData.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::ResourceCounter, "ResourceCounter");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Data::Dynamic::DynamicDataContainer;

void ResourceCounter::OnEnable() {
  auto* root = ::ru::tovrik::core::GameManager::instance;
  // With no game manager or data container the pointer stays null, which turns UpdateCount and
  // OnDisable into no-ops.
  if (!root || !root->HasManager<DynamicDataContainer>()) return;
  _god = &root->GetManager<DynamicDataContainer>()->God();
  _god->UserDataChangedEvent.Add(this, &ResourceCounter::UpdateCount);
  UpdateCount();
}

void ResourceCounter::OnDisable() {
  // The event is touched only while the game manager still exists; the pointer is dropped either
  // way.
  if (_god && ::ru::tovrik::core::GameManager::instance) _god->UserDataChangedEvent.Remove(this, &ResourceCounter::UpdateCount);
  _god = nullptr;
}

void ResourceCounter::UpdateCount() {
  if (!_god) return;
  int amount = _god->GetResourceAmount(ResourceIdent);
  if (Field) Field->SetText(std::to_string(amount));
  // Kept last, since hiding the node can disable this counter and clear _god.
  node()->SetActive(amount != 0 || !HideOnZero);
}

}  // namespace ru::tovrik::game::ui
