#pragma once
#include <set>
#include <string>
#include <optional>
#include <vector>

#include "core/data/UserItemData.h"
#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
class ChestPartItem;
class StaticDataContainer;
}  // namespace ru::tovrik::core::Data::Static
namespace ru::tovrik::core::Data::Dynamic {
class ChestsDataContainer;
}
namespace ru::tovrik::core::Data::Dynamic::User {
class UserData;
}

namespace ru::tovrik::core::Managers {

// Opens chests: charges the price, draws the rewards (guaranteed ones plus at most one weighted draw,
// nested chests expanded) and grants them. The per-user counters live in the dynamic data container's
// Chests; chest records in the static data container.
class ChestsManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  using UserData = Data::Dynamic::User::UserData;
  using UserItemData = Data::Dynamic::User::UserItemData;
  using ChestStaticData = Data::Static::ChestStaticData;
  using ChestPartItem = Data::Static::ChestPartItem;

  // Raised at the end of every opening by AddChestToUser that got past the price check.
  engine::Event<> onUpdated;

  // The chest's opening count is above 0.
  bool GetChestWasOpen(const ChestStaticData& chest);
  // Seconds until the chest may be opened again; 0 when never opened or when the period has passed.
  double GetChestRemainTime(const ChestStaticData& chest);
  // The user holds the price and the collection period (if any) has passed.
  bool CanOpenChest(const ChestStaticData& chest, const UserData& user);
  // The missing part of the price; empty when the user can pay.
  std::vector<UserItemData> NeedToOpenChest(const ChestStaticData& chest, const UserData& user);
  // Opens the chest for the user (the period is not checked): none when the price is not held; else the
  // granted items (empty, with the maintenance warning and nothing charged, when nothing could be drawn).
  std::optional<std::vector<UserItemData>> AddChestToUser(ChestStaticData& chest, UserData& user);
  // Draws the chest's rewards without charging or granting (the drawn-item counters do change).
  std::vector<UserItemData> ExpandChest(ChestStaticData& chest, UserData& user);
  std::vector<UserItemData> ExpandChestFull(ChestStaticData& chest, UserData& user);
  // True for every item that is not a chest; a chest item when some item inside it can be opened.
  bool CanOpenChestPart(const ChestPartItem& item, const UserData& user);
  // Appends the item with an amount drawn from [MinAmount, MaxAmount) (exactly MinAmount when equal).
  void AddChestPartItemToResuts(std::vector<UserItemData>& results, const ChestPartItem& item);

 private:
  std::vector<UserItemData> Expand(ChestStaticData& chest, UserData& user, int depth);
  std::set<std::string> _reportedWeights;  // chest and item idents whose weight was reported as no number
  bool CanOpenPart(const ChestPartItem& item, int depth);
  Data::Dynamic::ChestsDataContainer& Chests();
  const Data::Static::StaticDataContainer* StaticData();
  void ShowMaintenanceWarning();
};

}  // namespace ru::tovrik::core::Managers
