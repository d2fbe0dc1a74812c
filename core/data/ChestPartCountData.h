#pragma once
#include <cstdint>
#include <string>

namespace ru::tovrik::core::Data::Dynamic {

// How often one random chest item was drawn; Ident is the part key ("Resource_Skin.Red").
struct ChestPartCountData {
  std::string Ident;
  int32_t Count = 0;
  template <class V>
  void Visit(V& v) {
    v("Ident", Ident);
    v("Count", Count);
  }
};

}  // namespace ru::tovrik::core::Data::Dynamic
