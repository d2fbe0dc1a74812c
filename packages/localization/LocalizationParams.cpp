/*
 * Holds named parameter values for localized texts and triggers the refresh when one changes. A
 * global holder registers with the localization service, either in Awake or through SetGlobal, and
 * its changes refresh every text; a local one refreshes only the Localize components on its own
 * node. The _registered flag keeps registration and removal paired.
 */
#include "packages/localization/LocalizationParams.h"

#include <algorithm>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "packages/localization/Localization.h"
#include "packages/localization/Localize.h"

ENGINE_REGISTER_COMPONENT(localization::LocalizationParams, "LocalizationParams");

namespace localization {

void LocalizationParams::Awake() {
  if (IsGlobal) Register();
}

void LocalizationParams::OnDestroy() {
  // Tests _registered rather than IsGlobal, because IsGlobal is a public field that may have
  // changed since registration.
  if (_registered) Localization::Current().UnregisterGlobalParams(this);
  _registered = false;
}

void LocalizationParams::Register() {
  if (!IsGlobal || _registered) return;
  Localization::Current().RegisterGlobalParams(this);
  _registered = true;
}

void LocalizationParams::SetGlobal(bool global) {
  // The flag must be set before Register, which returns at once while IsGlobal is false.
  IsGlobal = global;
  if (global) {
    Register();
  } else if (_registered) {
    Localization::Current().UnregisterGlobalParams(this);
    _registered = false;
  }
}

void LocalizationParams::SetParameterValue(const std::string& name, const std::string& value, bool localize) {
  auto it = std::find_if(_params.begin(), _params.end(), [&](auto& p) { return p.first == name; });
  if (it != _params.end())
    it->second = value;
  else
    _params.emplace_back(name, value);
  if (!localize) return;
  if (IsGlobal) {
    Localization::Current().LocalizeAll();
  } else {
    for (Localize* text : node()->GetComponents<Localize>())
      if (text->isActiveAndEnabled()) text->OnLocalize();
  }
}

std::optional<std::string> LocalizationParams::GetParameterValue(const std::string& name) const {
  for (auto& [key, value] : _params)
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace localization
