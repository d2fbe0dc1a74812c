/*
 * Fills the settings with defaults, overlays them with a JSON file and answers layer questions
 * from the result. Load parses the whole text first, then checks and applies one member after
 * another, stopping at the first bad one. A false return can therefore leave earlier members
 * already replaced. The layer queries read only the arrays that the constructor and Load fill.
 */
#include "engine/core/ProjectSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

ProjectSettings::ProjectSettings() {
  // All bits set means every pair of layers collides until the file supplies a mask for a row.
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
  // With exceptions turned off, a syntax error yields a discarded value, which the next test turns
  // into an ordinary error return.
  auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  // Each member is checked before use, so a wrong type names its JSON path instead of throwing.
  auto fail = [&](const std::string& path, const std::string& what) {
    error = file + ": " + path + ": " + what;
    return false;
  };
  auto strings = [&](const char* key, std::vector<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_array()) return fail(std::string("/") + key, "expected an array of names");
    // Names are gathered in a local list, so a wrong element leaves the caller's list as it was.
    std::vector<std::string> read;
    for (size_t i = 0; i < it->size(); ++i) {
      if (!(*it)[i].is_string()) return fail(std::string("/") + key + "/" + std::to_string(i), "expected a string");
      read.push_back((*it)[i].get<std::string>());
    }
    out = std::move(read);
    return true;
  };
  auto seconds = [&](const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number() || !(it->get<double>() >= 1e-4 && it->get<double>() <= 10.0))
      return fail(std::string("/") + key, "expected seconds from 0.0001 to 10");
    out = it->get<float>();
    return true;
  };
  std::vector<std::string> names;
  bool hasLayers = j.contains("layers");
  if (!strings("tags", tags) || !strings("layers", names) || !strings("scenes", scenes)) return false;
  // A short list renames only the first layers: two names replace entries 0 and 1, while "Water"
  // stays at 4. Names past the 32nd are ignored.
  if (hasLayers)
    for (size_t i = 0; i < names.size() && i < 32; ++i) layers[i] = names[i];
  if (auto it = j.find("layerCollisionMatrix"); it != j.end()) {
    if (!it->is_array()) return fail("/layerCollisionMatrix", "expected an array of 32-bit masks");
    for (size_t i = 0; i < it->size() && i < 32; ++i) {
      const auto& row = (*it)[i];
      // The value is compared as 64 bits before narrowing, so 4294967296 is refused instead of
      // wrapping to 0. Negative numbers fail the unsigned test.
      if (!row.is_number_unsigned() || row.get<uint64_t>() > 0xFFFFFFFFu)
        return fail("/layerCollisionMatrix/" + std::to_string(i), "expected a 32-bit mask");
      layerCollisionMatrix[i] = uint32_t(row.get<uint64_t>());
    }
  }
  if (auto it = j.find("gravity"); it != j.end()) {
    bool ok = it->is_array() && it->size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
      ok = (*it)[i].is_number() && std::isfinite((*it)[i].get<double>()) && std::fabs((*it)[i].get<double>()) < 1e6;
    if (!ok) return fail("/gravity", "expected [x, y, z]");
    gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  if (!seconds("fixedTimestep", fixedTimestep) || !seconds("maximumDeltaTime", maximumDeltaTime)) return false;
  if (auto it = j.find("solverIterations"); it != j.end()) {
    if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 100)
      return fail("/solverIterations", "expected a whole number from 1 to 100");
    solverIterations = int(it->get<int64_t>());
  }
  return true;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  // Only row a is consulted, so both orders agree only if the matrix is symmetric. With row 8
  // equal to 0xFFFFFFFD, bit 1 is clear and (8, 1) gives false.
  return (layerCollisionMatrix[a] >> b) & 1u;
}

int ProjectSettings::LayerIndex(const std::string& name) const {
  for (int i = 0; i < 32; ++i)
    if (layers[i] == name) return i;
  return -1;
}

}  // namespace engine
