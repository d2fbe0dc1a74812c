/*
 * Describes an item by kind, identifier and amount bounds, which Visit exposes under fixed names
 * to a reader or writer.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/data/ChestPartItemType.h"

namespace ru::tovrik::core::Data::Static {

// A designer-listed item with an amount range.
class ItemData {
 public:
  ChestPartItemType Type = ChestPartItemType::Resource;
  std::string Ident;
  // With both bounds at 1, an untouched record means exactly one.
  int32_t MinAmount = 1;
  int32_t MaxAmount = 1;

  template <class V>
  void Visit(V& v) {
    v("Type", Type);
    v("Ident", Ident);
    v("MinAmount", MinAmount);
    v("MaxAmount", MaxAmount);
  }
};

}  // namespace ru::tovrik::core::Data::Static
