/*
 * Turns Unix times into local calendar values and formats them as text.
 */
#include "publisher/NetDateTime.h"

#include <cstdio>

namespace ru::tovrik::publisher {

NetDateTime NetDateTime::FromUnixLocal(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

NetDateTime NetDateTime::LocalNow() { return FromUnixLocal(std::time(nullptr)); }

std::string NetDateTime::Format() const {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

}  // namespace ru::tovrik::publisher
