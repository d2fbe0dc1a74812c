#include "core/data/TimeUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace ru::tovrik::core::Utils {

namespace {
std::function<double()>& Clock() {
  static std::function<double()> clock;
  return clock;
}
}  // namespace

double TimeUtils::EpochNowDouble() {
  if (Clock()) return Clock()();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

uint32_t TimeUtils::EpochNow() {
  double now = EpochNowDouble();
  return now <= 0 ? 0u : static_cast<uint32_t>(std::floor(now));
}

std::string TimeUtils::format(double timeInSeconds) {
  // Components of the duration, as a time span gives them: truncated toward zero, days dropped.
  double whole = std::trunc(timeInSeconds);
  long long total = std::isfinite(whole) ? static_cast<long long>(whole) : 0;
  long long hours = (total / 3600) % 24;
  long long minutes = (total / 60) % 60;
  long long seconds = total % 60;
  // D2 formatting: at least two digits; a negative component keeps its sign ("-01").
  auto part = [](long long v) {
    char out[32];
    std::snprintf(out, sizeof out, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
    return std::string(out);
  };
  return part(hours) + ":" + part(minutes) + ":" + part(seconds);
}

void TimeUtils::SetClock(std::function<double()> clock) { Clock() = std::move(clock); }

}  // namespace ru::tovrik::core::Utils
