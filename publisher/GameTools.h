#pragma once
#include <cstdint>
#include <string>

namespace ru::tovrik::publisher {

// Static utilities of the publisher layer.
class GameTools {
 public:
  // Shows text as a long Android toast; the toast is created on the activity's user-interface thread and
  // this call returns at once. Failures of the Java side are logged, never thrown.
  static void AndroidToast(const std::string& text);
  // Milliseconds from 1970-01-01 00:00:00 to now, both on the device's local clock (so a zone east of
  // Greenwich reads ahead of Unix time by its offset).
  static int64_t timeInMillis();
};

}  // namespace ru::tovrik::publisher
