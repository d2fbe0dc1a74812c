#pragma once
#include <string>

namespace ru::tovrik::core::Utils {

// Keys of the records in the device preferences store.
struct UserPrefs {
  static inline const std::string God = "god";            // the user record
  static inline const std::string Chests = "chests";      // chest progress
  static inline const std::string Tutorial = "tutorial";  // reserved; holds nothing in this game
  static inline const std::string Privacy = "privacy";    // consent
  static inline const std::string Vibro = "vibro";        // vibration settings
};

}  // namespace ru::tovrik::core::Utils
