#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/EngineLocal.h"

namespace engine {

namespace {
struct SharedGenerator {
  std::mt19937 generator{12345u};
};
// Owned by the engine: every engine starts from the same seed whatever ran before it.
std::mt19937& Shared() {
  static EngineLocal<SharedGenerator> shared;
  return shared.Get().generator;
}

// Draws are done by hand rather than with std distributions so that the sequence is the same with
// every standard library.
uint32_t Below(std::mt19937& g, uint32_t bound) {
  // Lemire's unbiased bounded draw.
  uint64_t m = uint64_t(g()) * uint64_t(bound);
  uint32_t low = uint32_t(m);
  if (low < bound) {
    uint32_t threshold = uint32_t(-bound) % bound;
    while (low < threshold) {
      m = uint64_t(g()) * uint64_t(bound);
      low = uint32_t(m);
    }
  }
  return uint32_t(m >> 32);
}

int RangeInt(std::mt19937& g, int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint32_t span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
  return int(int64_t(minInclusive) + int64_t(Below(g, span)));
}

float Unit(std::mt19937& g) { return float(g()) / 4294967295.0f; }
}  // namespace

void Random::InitState(int seed) { Shared().seed(uint32_t(seed)); }

int Random::Range(int minInclusive, int maxExclusive) { return RangeInt(Shared(), minInclusive, maxExclusive); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Unit(Shared());
}

float Random::value() { return Unit(Shared()); }

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

std::mt19937& Random::Generator() { return Shared(); }

int Rng::Next(int minInclusive, int maxExclusive) { return RangeInt(_engine, minInclusive, maxExclusive); }

double Rng::NextDouble() { return double(_engine()) / 4294967296.0; }

}  // namespace engine
