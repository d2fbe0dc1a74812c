// The store file itself: whatever bytes a damaged disk leaves must open (or be set aside) without a crash,
// read-only and read-write.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
  (void)quiet;
  const std::string dir = fuzz::ScratchFolder() + "/store";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  const std::string file = dir + "/prefs.sqlite";
  fuzz::WriteFile(file, data, size);
  {
    engine::Prefs inspect(file, engine::Prefs::Access::ReadOnly);
    for (const auto& key : inspect.Keys()) (void)inspect.GetString(key);
  }
  {
    engine::Prefs prefs(file);
    for (const auto& key : prefs.Keys()) (void)prefs.GetInt(key);
    prefs.SetString("god", "{}");
    (void)prefs.Save();
  }
  return 0;
}
