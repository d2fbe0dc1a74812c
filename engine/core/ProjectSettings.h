#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

// assets/ProjectSettings.json: tags, the 32 layer names, the layer collision matrix (entry i has bit j
// set when layers i and j collide), gravity, the fixed time step, the physics solver's passes and the
// scene build list.
struct ProjectSettings {
  std::vector<std::string> tags;
  std::array<std::string, 32> layers{};
  std::array<uint32_t, 32> layerCollisionMatrix{};
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float fixedTimestep = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  // Passes of the physics solver per step. Chains of light links under heavy loads (ropes holding
  // platforms, ragdoll limbs) stretch and jitter with fewer; each pass costs about as much as the rest of
  // the step's contact solving. 1 to 100.
  int solverIterations = 20;
  std::vector<std::string> scenes;

  // Reads the file; missing members keep their defaults. Returns false (with error) when the file is
  // missing or malformed.
  bool Load(const std::string& file, std::string& error);
  bool LayersCollide(int a, int b) const;
  // Layer index by name, or -1.
  int LayerIndex(const std::string& name) const;

  ProjectSettings();
};

}  // namespace engine
