#pragma once
#include <cstdint>

namespace engine {

// Valid values of an enumeration read from JSON. Other enumerations take any value of their underlying
// type; one with a closed set of values declares it at global scope, next to the enumeration:
//   ENGINE_ENUM_RANGE(ru::tovrik::core::Data::PrivacyStatus, 0, 2);
// A stored value outside the range is then a read error naming its JSON path.
template <class E>
struct EnumRange {
  static constexpr bool known = false;
};

}  // namespace engine

#define ENGINE_ENUM_RANGE(E, lowest, highest) \
  template <>                                 \
  struct engine::EnumRange<E> {               \
    static constexpr bool known = true;       \
    static constexpr int64_t min = lowest;    \
    static constexpr int64_t max = highest;   \
  }
