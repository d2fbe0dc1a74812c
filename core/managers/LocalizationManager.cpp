/*
 * Looks texts up in the localization package first and in a small built-in table second, and
 * passes global parameter values to one holder component. Start and SetParameter both reach that
 * holder through EnsureParams, so either may run first.
 */
#include "core/managers/LocalizationManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "packages/localization/Localization.h"
#include "packages/localization/LocalizationParams.h"

ENGINE_REGISTER_COMPONENT(TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager, "LocalizationManager");

namespace TovrikCore::Scripts::ru::tovrik::core::Managers {

LocalizationManager::LocalizationManager()
    : _baseTranslations{
          {"TovrikCore/Purchases/Completed", "Success!"},
          {"TovrikCore/Purchases/Failed", std::string("Something went wrong...") + "\n" + "Try again."},
          {"TovrikCore/Purchases/Restored", "Purchases restored!"},
      } {}

void LocalizationManager::Start() { EnsureParams(); }

localization::LocalizationParams* LocalizationManager::EnsureParams() {
  if (!_paramsManager) {
    auto* params = node()->AddComponent<localization::LocalizationParams>();
    params->SetGlobal(true);
    params->Register();
    _paramsManager = params;
  }
  return _paramsManager.Get();
}

std::string LocalizationManager::GetTranslation(const std::string& key) {
  std::string text;
  if (localization::Localization::Current().TryGetTranslation(key, text, true, false)) return text;
  auto it = _baseTranslations.find(key);
  // A key missing from both sources comes back unchanged, so a missing text shows up as its key.
  return it != _baseTranslations.end() ? it->second : key;
}

void LocalizationManager::SetParameter(const std::string& key, const std::string& value) {
  // The value is stored before LocalizeAll, so the refreshed texts can pick it up.
  EnsureParams()->SetParameterValue(key, value, false);
  localization::Localization::Current().LocalizeAll();
}

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers
