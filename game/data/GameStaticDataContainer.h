#pragma once
#include <memory>
#include <vector>

#include "core/data/StaticDataContainer.h"
#include "game/data/GameParamsStaticData.h"
#include "game/data/LevelStaticData.h"
#include "game/data/ShopData.h"

namespace ru::tovrik::game::Data {

// The game's static data: game parameters, the skin catalogue and the authored levels on top of the
// framework's record.
class GameStaticDataContainer : public ::ru::tovrik::core::Data::Static::StaticDataContainer {
 public:
  GameParamsStaticData GameParams;
  std::shared_ptr<ShopData> Shop;
  // List position = level index; position + 1 = the level's number.
  std::vector<std::shared_ptr<LevelStaticData>> Levels;

  // The level for a 0-based index: the authored record itself while the index is inside the list
  // (its Index set), past the end a copy of a reusable level in a per-cycle seeded order. Re-seeds the
  // shared random generator for replays. Null (logged) when the data leaves nothing to play.
  std::shared_ptr<LevelStaticData> GetLevelByIndex(int index) const;
  // GetLevelByIndex(index), GetLevelByIndex(index + 1), ... count records in all.
  std::vector<std::shared_ptr<LevelStaticData>> GetLevels(int index, int count) const;

  // The registered game container, or null before start-up.
  static GameStaticDataContainer* Current();

  template <class V>
  void Visit(V& v) {
    StaticDataContainer::Visit(v);
    v("GameParams", GameParams);
    v("Shop", Shop);
    v("Levels", Levels);
  }
};

}  // namespace ru::tovrik::game::Data
