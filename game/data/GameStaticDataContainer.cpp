/*
 * Turns a level index that may run past the authored list into a playable level record. An index
 * inside the list gives the stored record itself; a later one gives a copy drawn from the levels
 * open to replay. The draw order is seeded by the replay cycle, so with unchanged data the same
 * index leads back to the same level. GetLevels repeats that lookup for consecutive indexes.
 */
#include "game/data/GameStaticDataContainer.h"

#include <algorithm>
#include <cmath>

#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace ru::tovrik::game::Data {

std::shared_ptr<LevelStaticData> GameStaticDataContainer::GetLevelByIndex(int index) const {
  const int n = int(Levels.size());
  if (n == 0) {
    engine::Log::Error("GameStaticDataContainer: there are no levels");
    return nullptr;
  }
  if (index < 0) {
    engine::Log::Error("GameStaticDataContainer: level index " + std::to_string(index) + " is negative; using 0");
    index = 0;
  }
  if (index < n) {
    Levels[size_t(index)]->Index = index;
    return Levels[size_t(index)];
  }

  const auto& excluded = GameParams.ExcludedLevelIndexesFromReuse;
  const int r = index - n;
  int d = n - int(excluded.size());
  std::vector<std::shared_ptr<LevelStaticData>> reusable;
  for (int i = 0; i < n; ++i)
    if (std::find(excluded.begin(), excluded.end(), i + 1) == excluded.end()) reusable.push_back(Levels[size_t(i)]);
  if (reusable.empty() || d <= 0) {
    engine::Log::Error("GameStaticDataContainer: every level is excluded from reuse; nothing to replay");
    return nullptr;
  }
  // Exclusions that repeat or name no level make d smaller than the reusable list (some levels then never
  // replay, as authored); a d above the list could draw past its end, so it is held to the list.
  if (d > int(reusable.size())) d = int(reusable.size());

  // With 10 levels and 2 exclusions d is 8: index 21 gives r = 11, cycle 1, and 11 % 8 = 3 entries
  // removed before the final pick.
  const int cycle = int(std::floor(float(r) / float(d)));
  engine::Random::InitState(cycle);
  int a = engine::Random::Range(0, int(reusable.size()));
  // Repeats the cycle's earlier draws and drops each drawn entry, so no entry comes up twice in a
  // cycle. At most d - 1 are dropped, which leaves one to draw.
  for (int p = r % d; p > 0; --p) {
    reusable.erase(reusable.begin() + a);
    a = engine::Random::Range(0, int(reusable.size()));
  }
  // A copy, because writing the replay index into the authored record would overwrite its own.
  auto copy = reusable[size_t(a)]->Clone();
  copy->Index = index;
  return copy;
}

std::vector<std::shared_ptr<LevelStaticData>> GameStaticDataContainer::GetLevels(int index, int count) const {
  std::vector<std::shared_ptr<LevelStaticData>> levels;
  for (int i = 0; i < count; ++i) levels.push_back(GetLevelByIndex(index + i));
  return levels;
}

GameStaticDataContainer* GameStaticDataContainer::Current() {
  auto* root = ::ru::tovrik::core::GameManager::instance;
  if (!root || !root->HasManager<GameStaticDataContainer>()) return nullptr;
  return root->GetManager<GameStaticDataContainer>();
}

}  // namespace ru::tovrik::game::Data

ENGINE_REGISTER_ASSET(ru::tovrik::game::Data::GameStaticDataContainer, "GameStaticDataContainer");
