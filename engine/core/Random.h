#pragma once
#include <cstdint>
#include <random>

#include <glm/vec3.hpp>

namespace engine {

// The shared, seedable pseudo-random generator of the game (one per engine, seeded alike at its start). The
// same seed always gives the same sequence.
class Random {
 public:
  // Re-seeds the shared generator.
  static void InitState(int seed);
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  static float value();
  // Uniform point inside the unit sphere.
  static glm::vec3 insideUnitSphere();

  // The generator itself, for code that needs a std-compatible engine.
  static std::mt19937& Generator();
};

// A private generator with the same draws as Random, for code that must not disturb the shared one
// (System.Random-like: Next(min, max) is uniform in [min, max)).
class Rng {
 public:
  explicit Rng(uint32_t seed) : _engine(seed) {}
  int Next(int minInclusive, int maxExclusive);
  double NextDouble();

 private:
  std::mt19937 _engine;
};

}  // namespace engine
