#include "engine/core/ProjectSettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

ProjectSettings::ProjectSettings() {
  layerCollisionMatrix.fill(0xFFFFFFFFu);
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
}

bool ProjectSettings::Load(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be opened";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  try {
    if (j.contains("tags")) tags = j["tags"].get<std::vector<std::string>>();
    if (j.contains("layers")) {
      auto names = j["layers"].get<std::vector<std::string>>();
      for (size_t i = 0; i < names.size() && i < 32; ++i) layers[i] = names[i];
    }
    if (j.contains("layerCollisionMatrix")) {
      auto rows = j["layerCollisionMatrix"].get<std::vector<uint32_t>>();
      for (size_t i = 0; i < rows.size() && i < 32; ++i) layerCollisionMatrix[i] = rows[i];
    }
    if (j.contains("gravity")) {
      auto g = j["gravity"].get<std::vector<float>>();
      if (g.size() == 3) gravity = {g[0], g[1], g[2]};
    }
    fixedTimestep = j.value("fixedTimestep", fixedTimestep);
    maximumDeltaTime = j.value("maximumDeltaTime", maximumDeltaTime);
    if (j.contains("scenes")) scenes = j["scenes"].get<std::vector<std::string>>();
  } catch (const std::exception& e) {
    error = file + ": " + e.what();
    return false;
  }
  return true;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerCollisionMatrix[a] >> b) & 1u;
}

int ProjectSettings::LayerIndex(const std::string& name) const {
  for (int i = 0; i < 32; ++i)
    if (layers[i] == name) return i;
  return -1;
}

}  // namespace engine
