// 1000 closest-hit rays through the densest shipped level (from the main camera's position, fanned over
// the level), the engine's Physics::Raycast against Bullet's own closest-ray callback on a bare world
// holding the same bodies, in the same run. Both test the same bodies: every layer, triggers left out
// (the bare world has none; the blob shadow's rays ignore them too). A counting operator new gives the allocations of a warm pass
// (the second over the same rays): the engine's should be none, for closest rays and for the all-hit queries
// (RaycastNonAlloc, OverlapSphereNonAlloc) alike.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/DenseLevel.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// These replace the global pair, so free() does match the malloc() above; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

std::vector<Ray> FanOfRays(Engine& engine, int count) {
  glm::vec3 origin(0, 8, -20);
  if (Camera* camera = Camera::main()) origin = camera->node()->position();
  glm::vec3 target(0, 2, 0);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) {
    float u = float(i % 40) / 39.0f - 0.5f, v = float(i / 40) / 24.0f - 0.5f;
    glm::vec3 aim = target + glm::vec3(u * 24.0f, v * 14.0f, 0) - origin;
    rays.push_back(Ray{origin, glm::normalize(aim)});
  }
  (void)engine;
  return rays;
}

void ClosestRaysVersusRawBullet(benchmark::State& state) {
  auto& level = bench::Level();
  if (!level.ok) {
    state.SkipWithError("level 22 could not be played");
    return;
  }
  bench::RawWorld raw(level.engine, 10);
  raw.world.updateAabbs();
  auto rays = FanOfRays(level.engine, 1000);
  int engineHits = 0, rawHits = 0;
  auto enginePass = [&] {
    engineHits = 0;
    RaycastHit hit;
    for (const Ray& r : rays)
      engineHits += Physics::Raycast(r, hit, 100.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore) ? 1 : 0;
  };
  auto rawPass = [&] {
    rawHits = 0;
    for (const Ray& r : rays) {
      btVector3 from(r.origin.x, r.origin.y, r.origin.z);
      glm::vec3 e = r.origin + r.direction * 100.0f;
      btVector3 to(e.x, e.y, e.z);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;  // every body, as the engine's ray
      raw.world.rayTest(from, to, cb);
      rawHits += cb.hasHit() ? 1 : 0;
    }
  };
  enginePass();  // warm: first sync, buffers grown
  long before = allocations.load();
  enginePass();
  long engineAllocations = allocations.load() - before;
  rawPass();
  before = allocations.load();
  rawPass();
  long rawAllocations = allocations.load() - before;
  // The all-hit queries into the caller's arrays: the same rays through everything, spheres along them.
  std::array<RaycastHit, 8> hits;
  std::array<Collider*, 16> found;
  auto allHitsPass = [&] {
    for (const Ray& r : rays) {
      Physics::RaycastNonAlloc(r, hits, 100.0f);
      Physics::OverlapSphereNonAlloc(r.origin + r.direction * 20.0f, 1.5f, found);
    }
  };
  allHitsPass();
  before = allocations.load();
  allHitsPass();
  long allHitsAllocations = allocations.load() - before;
  double engineSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    enginePass();
    auto t1 = Clock::now();
    rawPass();
    auto t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["engine_us"] = engineSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0.0;
  state.counters["engine_allocs_warm_pass"] = double(engineAllocations);
  state.counters["raw_allocs_warm_pass"] = double(rawAllocations);
  state.counters["engine_allocs_warm_all_hits_pass"] = double(allHitsAllocations);
  state.counters["engine_hits"] = engineHits;
  state.counters["raw_hits"] = rawHits;
}
BENCHMARK(ClosestRaysVersusRawBullet)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
