#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ChestPartCountData.h"

namespace ru::tovrik::core::Data::Dynamic {

// The per-user counters of one chest that was opened (or drawn from) at least once.
struct ChestData {
  std::string Ident;
  int32_t Tries = 0;
  int32_t Count = 0;
  uint32_t LastUpdateTime = 0;  // epoch seconds of the last opening; 0 = never
  std::vector<ChestPartCountData> partsCounts;

  template <class V>
  void Visit(V& v) {
    v("Ident", Ident);
    v("Tries", Tries);
    v("Count", Count);
    v("LastUpdateTime", LastUpdateTime);
    v("partsCounts", partsCounts);
  }
};

}  // namespace ru::tovrik::core::Data::Dynamic
