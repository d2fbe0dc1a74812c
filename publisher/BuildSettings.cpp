/*
 * Holds one settings object per engine; Reset assigns over it, so references from Current() remain
 * usable.
 */
#include "publisher/BuildSettings.h"

#include "engine/core/EngineLocal.h"

namespace ru::tovrik::publisher {

BuildSettings& BuildSettings::Current() {
  static engine::EngineLocal<BuildSettings> settings;
  return settings.Get();
}

void BuildSettings::Reset() { Current() = BuildSettings(); }

}  // namespace ru::tovrik::publisher
