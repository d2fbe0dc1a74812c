#include "publisher/BuildSettings.h"

namespace ru::tovrik::publisher {

BuildSettings& BuildSettings::Current() {
  static BuildSettings settings;
  return settings;
}

void BuildSettings::Reset() { Current() = BuildSettings(); }

}  // namespace ru::tovrik::publisher
