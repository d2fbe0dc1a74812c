#pragma once
#include <string>

namespace ru::tovrik::core::Utils {

// A made-up player: a nickname and the language code of the list it came from.
class FakeUserData {
 public:
  std::string Name;
  std::string Country;

  // Half of the draws give an English nickname; the others one of a uniformly drawn language.
  static FakeUserData GetRandom();
};

}  // namespace ru::tovrik::core::Utils
