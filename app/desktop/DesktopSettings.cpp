/*
 * Turns the settings into JSON text and back. Load starts from the defaults, lays the file's
 * values over them and then brings each number into range, so callers need no checks of their own.
 * Save writes a neighbouring temporary file first and swaps it in by renaming.
 */
#include "app/desktop/DesktopSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/platform/Quality.h"

namespace app::desktop {

DesktopSettings DesktopSettings::Load(const std::string& file) {
  DesktopSettings settings;
  std::ifstream in(file);
  if (!in) return settings;
  std::stringstream text;
  text << in.rdbuf();
  auto result = engine::FromJsonOverwrite(text.str(), settings);
  if (!result) {
    // Kept as it was before the defaults are written over it at the next save.
    std::string backup = file + ".unreadable";
    // With an error code the copy does not throw: a failed backup only changes the warning, and
    // loading goes on.
    std::error_code ec;
    std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec);
    engine::Log::Warning("Desktop: settings file " + file + " is damaged (" + result.error + "); " +
                         (result.partial ? "those settings keep their defaults" : "using defaults") +
                         (ec ? std::string(" (no backup: ") + ec.message() + ")" : "; the file is kept as " + backup));
  }
  settings.windowWidth = std::clamp(settings.windowWidth, 180, 7680);
  settings.windowHeight = std::clamp(settings.windowHeight, 320, 7680);
  settings.sound.Clamp();
  // With 4 levels, -1 to 3 pass: -1 means no choice yet, and 4 is reset to -1.
  int levels = engine::platform::Quality::levelCount();
  if (settings.qualityLevel < -1 || settings.qualityLevel >= levels) {
    engine::Log::Warning("Desktop: settings file " + file + " names quality level " +
                         std::to_string(settings.qualityLevel) + ", not one of 0 to " + std::to_string(levels - 1) +
                         "; the automatic choice starts as on a first start");
    settings.qualityLevel = -1;
  }
  if (settings.qualityHeldBack < -1 || settings.qualityHeldBack >= levels) {
    engine::Log::Warning("Desktop: settings file " + file + " holds back quality level " +
                         std::to_string(settings.qualityHeldBack) + ", not one of 0 to " + std::to_string(levels - 1) +
                         "; none is held back");
    settings.qualityHeldBack = -1;
  }
  return settings;
}

bool DesktopSettings::Save(const std::string& file) const {
  std::string temporary = file + ".tmp";
  {
    // The block closes the stream before the rename, since text still buffered reaches the file
    // only then.
    std::ofstream out(temporary, std::ios::trunc);
    out << engine::ToJson(*this) << "\n";
    if (!out) {
      engine::Log::Error("Desktop: cannot write " + temporary);
      return false;
    }
  }
  // Until this succeeds the old settings stay in place; a leftover temporary file is truncated by
  // the next save.
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    engine::Log::Error("Desktop: cannot replace " + file);
    return false;
  }
  return true;
}

}  // namespace app::desktop
