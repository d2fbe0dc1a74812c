/*
 * Picks a language list, then a nickname from it, and returns the nickname with that list's code.
 */
#include "core/utils/FakeUserData.h"

#include "core/utils/FakeUserNicks.h"
#include "engine/core/Random.h"

namespace ru::tovrik::core::Utils {

FakeUserData FakeUserData::GetRandom() {
  const auto& lists = FakeUserNicks::ALL_LISTS();
  const int drawn = engine::Random::Range(0, int(lists.size()));
  const float number = engine::Random::value();
  // The first list also keeps its share of the other half: with 5 lists it gets 0.5 + 0.5 / 5, or
  // 60 percent.
  const auto& language = number < 0.5f ? lists.front() : lists[size_t(drawn)];
  const auto& names = *language.second;
  FakeUserData data;
  data.Name = names[size_t(engine::Random::Range(0, int(names.size())))];
  data.Country = language.first;
  return data;
}

}  // namespace ru::tovrik::core::Utils
