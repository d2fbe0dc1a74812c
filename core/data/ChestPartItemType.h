#pragma once
#include "engine/json/EnumRange.h"
#include <cstdint>
#include <string>

namespace ru::tovrik::core::Data::Static {

// The kind of every user item, chest reward and price entry (stored as its integer).
enum class ChestPartItemType : int32_t { Resource = 0, Chest = 1, Social = 2 };

// The enumerator's name ("Resource", "Chest", "Social"); the number in decimal for other values.
inline std::string ToString(ChestPartItemType type) {
  switch (type) {
    case ChestPartItemType::Resource: return "Resource";
    case ChestPartItemType::Chest: return "Chest";
    case ChestPartItemType::Social: return "Social";
  }
  return std::to_string(static_cast<int32_t>(type));
}

}  // namespace ru::tovrik::core::Data::Static

ENGINE_ENUM_RANGE(ru::tovrik::core::Data::Static::ChestPartItemType, 0, 2);
