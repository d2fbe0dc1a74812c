#pragma once
#include <string>

#include "packages/audio/AudioSettings.h"

namespace app::desktop {

// The desktop window's settings, kept between runs in <data dir>/desktop-settings.json.
struct DesktopSettings {
  int windowWidth = 450;   // portrait, 720 × 1280 proportions
  int windowHeight = 800;
  bool fullscreen = false;
  bool vibration = true;   // controller rumble for the game's haptic feedback
  audio::AudioSettings sound;  // volumes and mutes (M switches all sound)
  // The quality level the automatic choice settled on last time, where the next session starts (-1: none
  // yet, a first start), and the lowest level that went over budget and has not held since (-1: none),
  // which the next session tries only after a long spell of frames with room to spare.
  int qualityLevel = -1;
  int qualityHeldBack = -1;

  template <class V>
  void Visit(V& v) {
    v("windowWidth", windowWidth);
    v("windowHeight", windowHeight);
    v("fullscreen", fullscreen);
    v("vibration", vibration);
    v("sound", sound);
    v("qualityLevel", qualityLevel);
    v("qualityHeldBack", qualityHeldBack);
  }

  // Reads the file; a missing file keeps the defaults, a malformed one is logged and keeps the defaults
  // for what it could not read. Sizes and volumes are clamped to sensible bounds;
  // a quality level that is not one is logged and forgotten.
  static DesktopSettings Load(const std::string& file);
  // Writes atomically (a temporary file renamed over the old one); false (logged) on failure.
  bool Save(const std::string& file) const;
  static std::string FileIn(const std::string& dataDir) { return dataDir + "/desktop-settings.json"; }
};

}  // namespace app::desktop
