#pragma once
#include <memory>
#include <vector>

#include "core/data/ChestsDataContainer.h"
#include "core/data/PrivacyData.h"
#include "core/data/UserData.h"
#include "core/managers/IBaseManager.h"

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
}

namespace ru::tovrik::core::Data::Dynamic {

// Everything particular to one player that survives a restart: chest progress, consent and the user
// record. Filled in place from storage at start-up; lives for the whole process.
class DynamicDataContainer : public IBaseManager {
 public:
  DynamicDataContainer() = default;
  ~DynamicDataContainer() override = default;
  DynamicDataContainer(const DynamicDataContainer&) = delete;
  DynamicDataContainer& operator=(const DynamicDataContainer&) = delete;

  ChestsDataContainer Chests;
  PrivacyData Privacy;
  // The user record, made on first use by CreateUserData() (so that a derived container's override is
  // the one that runs).
  User::UserData& God();

  // Once per run after loading: stamps the login time, then grants never-opened first-run chests.
  virtual void Init();
  // Only when no stored user record exists, before Init: grants the first-run chests.
  virtual void FirstInit();
  // Grants the never-opened chests of the common first-run list, then, on Android, of the Android list.
  void CheckAllFirstInitChests();
  void CheckFirstInitChests(const std::vector<std::shared_ptr<Static::ChestStaticData>>& chests);

 protected:
  virtual std::unique_ptr<User::UserData> CreateUserData();
  std::unique_ptr<User::UserData> _god;
};

}  // namespace ru::tovrik::core::Data::Dynamic
