/*
 * Sets up a player's saved state at start-up: it makes the user record on first use, stamps the
 * login time and grants first-run chests through the ChestsManager. Init and FirstInit both lead
 * to CheckAllFirstInitChests, which reads the lists from the registered static data and passes
 * each to CheckFirstInitChests. Both managers must therefore be registered before either call;
 * otherwise a warning is logged and no chest is granted.
 */
#include "core/data/DynamicDataContainer.h"

#include "core/data/StaticDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/managers/ChestsManager.h"
#include "core/managers/GameManager.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"

namespace ru::tovrik::core::Data::Dynamic {

// Later calls return the record already held in _god, so the reference stays good while _god keeps
// it.
User::UserData& DynamicDataContainer::God() {
  if (!_god) _god = CreateUserData();
  return *_god;
}

std::unique_ptr<User::UserData> DynamicDataContainer::CreateUserData() { return std::make_unique<User::UserData>(); }

void DynamicDataContainer::Init() {
  God().Statistics().SetLastLoginTime(Utils::TimeUtils::EpochNow());
  CheckAllFirstInitChests();
}

void DynamicDataContainer::FirstInit() { CheckAllFirstInitChests(); }

void DynamicDataContainer::CheckAllFirstInitChests() {
  const Static::StaticDataContainer* data = Static::StaticDataContainer::Current();
  if (!data) {
    engine::Log::Warning("DynamicDataContainer: no static data registered; first-run chests are not checked");
    return;
  }
  CheckFirstInitChests(data->BaseParams.UserFirstInitChests);
  // The platform's own list comes after the common one (a desktop build has none; iOS is not built).
  if (engine::platform::RunningOnAndroid()) CheckFirstInitChests(data->BaseParams.AndroidUserFirstInitChests);
}

void DynamicDataContainer::CheckFirstInitChests(const std::vector<std::shared_ptr<Static::ChestStaticData>>& chests) {
  // Leaving before the manager lookup keeps an empty list from logging a needless warning.
  if (chests.empty()) return;
  if (!GameManager::instance || !GameManager::instance->HasManager<Managers::ChestsManager>()) {
    engine::Log::Warning("DynamicDataContainer: no chest manager registered; first-run chests are not granted");
    return;
  }
  auto* chestsManager = GameManager::instance->GetManager<Managers::ChestsManager>();
  for (const auto& chest : chests) {
    if (!chest) continue;
    // Tested as each entry is reached, so a chest already reported as opened is passed over and
    // the rest still get their turn.
    if (chestsManager->GetChestWasOpen(*chest)) continue;
    chestsManager->AddChestToUser(*chest, God());
  }
}

}  // namespace ru::tovrik::core::Data::Dynamic
