#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ru::tovrik::core::Utils {

// Made-up player nicknames for leaderboards and similar displays, by language.
class FakeUserNicks {
 public:
  static const std::vector<std::string> RU_LIST;  // 90
  static const std::vector<std::string> UK_LIST;  // 22
  static const std::vector<std::string> EN_LIST;  // 313
  static const std::vector<std::string> ZH_LIST;  // 100
  static const std::vector<std::string> JA_LIST;  // 100
  // Language code -> list, in the order "en", "ru", "uk", "zh", "ja".
  static const std::vector<std::pair<std::string, const std::vector<std::string>*>>& ALL_LISTS();

  // Nine times in ten an English nickname, otherwise GetDefaultRandom() (draws from engine::Random).
  static std::string GetRandom();
  // "Player" and a number from 1000 to 9998.
  static std::string GetDefaultRandom();
};

}  // namespace ru::tovrik::core::Utils
