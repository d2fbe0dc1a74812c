/*
 * Builds a store address from the application identifier and hands it to the system.
 */
#include "core/managers/RateUsManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/OpenUrl.h"

ENGINE_REGISTER_COMPONENT(TovrikCore::Scripts::ru::tovrik::core::Managers::Rate::RateUsManager, "RateUsManager");

namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate {

std::string RateUsManager::StoreUrl(const std::string& identifier) {
  // The test is case-sensitive: only these two spellings match, so "com.game.Huawei" gets the
  // market form.
  bool huawei = identifier.find(".huawei") != std::string::npos || identifier.find(".HUAWEI") != std::string::npos;
  std::string form = huawei ? "appmarket://details?id={0}" : "market://details?id={0}";
  // Replaces the three characters of "{0}", so for "com.game" the address ends in "id=com.game".
  return form.replace(form.find("{0}"), 3, identifier);
}

void RateUsManager::Show() { engine::platform::OpenUrl(StoreUrl(engine::platform::ApplicationIdentifier())); }

}  // namespace TovrikCore::Scripts::ru::tovrik::core::Managers::Rate
