/*
 * Translates a key through the registered LocalizationManager, testing for the root and then the
 * manager on each call, so it also works before either exists.
 */
#include "core/data/TextLookup.h"

#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"

namespace ru::tovrik::core::Data {

std::string TranslateOrKey(const std::string& key) {
  using TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager;
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<LocalizationManager>()) return key;
  return root->GetManager<LocalizationManager>()->GetTranslation(key);
}

}  // namespace ru::tovrik::core::Data
