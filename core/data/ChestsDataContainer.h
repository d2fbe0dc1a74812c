#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ChestData.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core::Data::Static {
class ChestStaticData;
class ChestPartItem;
}  // namespace ru::tovrik::core::Data::Static

namespace ru::tovrik::core::Data::Dynamic {

// The user's chest progress (stored under "chests"). Pointers returned here are valid until the next
// entry is created.
class ChestsDataContainer {
 public:
  // Raised after every counter change.
  engine::Event<> ChestsDataChangedEvent;

  ChestData* GetChestData(const Static::ChestStaticData& chest, bool create);
  ChestPartCountData* GetChestPartData(const Static::ChestStaticData& chest, const Static::ChestPartItem& item,
                                       bool create);
  // The part key: the item kind's name, "_", the item identifier.
  static std::string GetChestPartDataIdent(const Static::ChestPartItem& item);
  int32_t GetChestCounts(const Static::ChestStaticData& chest);
  int32_t GetChestTries(const Static::ChestStaticData& chest);
  uint32_t GetChestLastUpdateTime(const Static::ChestStaticData& chest);
  int32_t GetChestPartCounts(const Static::ChestStaticData& chest, const Static::ChestPartItem& item);
  // One more opening now: Tries + 1, Count + 1, LastUpdateTime = now; raises ChestsDataChangedEvent.
  void IncreaseChest(const Static::ChestStaticData& chest);
  // One more draw of the item; raises ChestsDataChangedEvent.
  void IncreaseChestPartCount(const Static::ChestStaticData& chest, const Static::ChestPartItem& item);

  const std::vector<ChestData>& chests() const { return _chests; }

  template <class V>
  void Visit(V& v) {
    v("ChestsDataChangedEvent", ChestsDataChangedEvent);
    v("_chests", _chests);
  }

 private:
  std::vector<ChestData> _chests;
};

}  // namespace ru::tovrik::core::Data::Dynamic
