#include "core/data/ChestStaticData.h"

#include "engine/assets/TypeRegistry.h"

namespace ru::tovrik::core::Data::Static {

void ChestStaticData::Prepare() {
  _constantReward.clear();
  _randomReward.clear();
  for (auto& item : Items) (item.IsConstantReward() ? _constantReward : _randomReward).push_back(&item);
  _prepared = true;
}

const std::vector<ChestPartItem*>& ChestStaticData::ConstantReward() {
  if (!_prepared) Prepare();
  return _constantReward;
}

const std::vector<ChestPartItem*>& ChestStaticData::RandomReward() {
  if (!_prepared) Prepare();
  return _randomReward;
}

}  // namespace ru::tovrik::core::Data::Static

ENGINE_REGISTER_ASSET(ru::tovrik::core::Data::Static::ChestStaticData, "ChestStaticData");
