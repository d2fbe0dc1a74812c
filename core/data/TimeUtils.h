#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ru::tovrik::core::Utils {

// Wall-clock time in the unit of every stored time: seconds since 1970-01-01 00:00:00 UTC.
class TimeUtils {
 public:
  // Whole seconds, fraction dropped.
  static uint32_t EpochNow();
  // Seconds with the fraction.
  static double EpochNowDouble();
  // "HH:MM:SS" of a duration; whole days are dropped (90000 s gives 01:00:00).
  static std::string format(double timeInSeconds);

  // Replaces the system clock (a function giving epoch seconds); an empty function restores it. Used by
  // tests and tools that need a fixed "now".
  static void SetClock(std::function<double()> clock);
};

}  // namespace ru::tovrik::core::Utils
