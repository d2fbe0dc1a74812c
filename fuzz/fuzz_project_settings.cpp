// Project settings (tags, layers, collision matrix, gravity, time step, scene list).
#include <cstddef>
#include <cstdint>

#include "engine/core/ProjectSettings.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::ScratchFolder() + "/ProjectSettings.json";
  fuzz::WriteFile(file, data, size);
  engine::ProjectSettings settings;
  std::string error;
  if (settings.Load(file, error)) (void)settings.LayersCollide(8, 9);
  return 0;
}
