#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "core/data/BaseStaticData.h"
#include "engine/assets/Prefab.h"

namespace ru::tovrik::game::Data {

// One authored level: its whole scene template. Index is set by the level lookup.
class LevelStaticData : public ::ru::tovrik::core::Data::Static::BaseStaticData {
 public:
  std::shared_ptr<engine::Prefab> LevelTemplate;
  int32_t Index = 0;

  // True when the template holds an active Character that is a skin bearer (IsSkin and not IsEnemy).
  // Worked out from the template's description once and kept.
  bool Bonus() const;
  // A new record with the same Ident, Type, LevelTemplate and Index.
  std::shared_ptr<LevelStaticData> Clone() const;

  template <class V>
  void Visit(V& v) {
    BaseStaticData::Visit(v);
    v("LevelTemplate", LevelTemplate);
    _bonus.reset();
  }

 private:
  mutable std::optional<bool> _bonus;
};

}  // namespace ru::tovrik::game::Data
