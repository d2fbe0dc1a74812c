// The desktop settings file: read, clamped, written back.
#include <cstddef>
#include <cstdint>

#include "app/desktop/DesktopSettings.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzFolder.h"

// Saves each input as a settings file, loads it and writes the result back over it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
  (void)quiet;
  const std::string dir = fuzz::ScratchFolder() + "/settings";
  std::error_code ec;
  // Clears what the previous input left; the error code keeps a missing folder from throwing.
  std::filesystem::remove_all(dir, ec);
  const std::string file = app::desktop::DesktopSettings::FileIn(dir);
  fuzz::WriteFile(file, data, size);
  auto settings = app::desktop::DesktopSettings::Load(file);
  (void)settings.Save(file);
  return 0;
}
