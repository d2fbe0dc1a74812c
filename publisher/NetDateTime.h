#pragma once
#include <ctime>
#include <string>

namespace ru::tovrik::publisher {

// A calendar date and time of day (no zone), from year 1 on.
struct NetDateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  // The smallest representable value: year 1, 1 January, 00:00:00.
  static NetDateTime MinValue() { return {}; }
  // Now on the device's local clock.
  static NetDateTime LocalNow();
  // A Unix time shown in the device's time zone.
  static NetDateTime FromUnixLocal(std::time_t t);
  // "yyyy-MM-dd HH:mm:ss" (4-digit year, 24-hour clock).
  std::string Format() const;

  friend bool operator==(const NetDateTime&, const NetDateTime&) = default;
};

}  // namespace ru::tovrik::publisher
