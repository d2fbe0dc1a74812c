/*
 * Keeps per-user counters for chests and their drawn items, found by linear search on string
 * identifiers. The count and time getters look up without creating, so asking about an unknown
 * chest gives 0 and stores nothing. The two increase methods create missing entries, update them
 * and then raise ChestsDataChangedEvent, so handlers see the new counts.
 */
#include "core/data/ChestsDataContainer.h"

#include "core/data/ChestPartItem.h"
#include "core/data/ChestStaticData.h"
#include "core/data/TimeUtils.h"

namespace ru::tovrik::core::Data::Dynamic {

ChestData* ChestsDataContainer::GetChestData(const Static::ChestStaticData& chest, bool create) {
  for (auto& data : _chests)
    if (data.Ident == chest.Ident) return &data;
  if (!create) return nullptr;
  ChestData fresh;
  fresh.Ident = chest.Ident;
  _chests.push_back(std::move(fresh));
  return &_chests.back();
}

// Goes through the chest's entry first, so create adds both levels when needed. The result points
// into the partsCounts vector: adding another part to that chest may move the entries and leave
// the pointer dangling.
ChestPartCountData* ChestsDataContainer::GetChestPartData(const Static::ChestStaticData& chest,
                                                          const Static::ChestPartItem& item, bool create) {
  ChestData* data = GetChestData(chest, create);
  if (!data) return nullptr;
  std::string key = GetChestPartDataIdent(item);
  for (auto& part : data->partsCounts)
    if (part.Ident == key) return &part;
  if (!create) return nullptr;
  data->partsCounts.push_back(ChestPartCountData{key, 0});
  return &data->partsCounts.back();
}

std::string ChestsDataContainer::GetChestPartDataIdent(const Static::ChestPartItem& item) {
  // The type prefix keeps items of different kinds with the same Ident apart: "Box" counts as
  // "Resource_Box" or "Chest_Box".
  return Static::ToString(item.Type) + "_" + item.Ident;
}

int32_t ChestsDataContainer::GetChestCounts(const Static::ChestStaticData& chest) {
  ChestData* data = GetChestData(chest, false);
  return data ? data->Count : 0;
}

int32_t ChestsDataContainer::GetChestTries(const Static::ChestStaticData& chest) {
  ChestData* data = GetChestData(chest, false);
  return data ? data->Tries : 0;
}

uint32_t ChestsDataContainer::GetChestLastUpdateTime(const Static::ChestStaticData& chest) {
  ChestData* data = GetChestData(chest, false);
  return data ? data->LastUpdateTime : 0;
}

int32_t ChestsDataContainer::GetChestPartCounts(const Static::ChestStaticData& chest,
                                                const Static::ChestPartItem& item) {
  ChestPartCountData* part = GetChestPartData(chest, item, false);
  return part ? part->Count : 0;
}

void ChestsDataContainer::IncreaseChest(const Static::ChestStaticData& chest) {
  ChestData* data = GetChestData(chest, true);
  data->Tries += 1;
  data->Count += 1;
  data->LastUpdateTime = Utils::TimeUtils::EpochNow();
  ChestsDataChangedEvent.Raise();
}

void ChestsDataContainer::IncreaseChestPartCount(const Static::ChestStaticData& chest,
                                                 const Static::ChestPartItem& item) {
  // A creating lookup does not return null, so the result is used unchecked. If the chest had no
  // entry, the new one keeps Tries, Count and LastUpdateTime at 0 until IncreaseChest runs.
  GetChestPartData(chest, item, true)->Count += 1;
  ChestsDataChangedEvent.Raise();
}

}  // namespace ru::tovrik::core::Data::Dynamic
