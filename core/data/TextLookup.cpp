#include "core/data/TextLookup.h"

#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"

namespace ru::tovrik::core::Data {

namespace {
template <class L>
std::string Translate(L& localization, const std::string& key) {
  if constexpr (requires { localization.GetTranslation(key); })
    return localization.GetTranslation(key);
  else
    return key;  // the localization manager cannot translate yet
}
}  // namespace

std::string TranslateOrKey(const std::string& key) {
  using TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager;
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<LocalizationManager>()) return key;
  return Translate(*root->GetManager<LocalizationManager>(), key);
}

}  // namespace ru::tovrik::core::Data
