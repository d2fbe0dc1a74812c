// The engine's fixed physics step against raw Bullet on the bodies of the densest shipped level (level 22
// mid-play: figures, ropes, platforms, bombs). The raw world gets the same shapes (a plain shape for a
// single collider, a compound for several), masses, poses, joints and continuous-collision settings,
// and steps with the same fixed step; it is run twice, at Bullet's stock solver iterations (10) and at the
// engine's project setting. Each repeat times a burst of engine steps and raw steps interleaved; the
// counters give both costs, the ratio, and the spread of the ratio over the repeats.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/DenseLevel.h"
#include "engine/core/FrameProfile.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;
using bench::DenseLevel;
using bench::Level;
using bench::RawWorld;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The engine plays the level with its solution as usual (components drive the figures); every frame's
// fixed step is timed by the frame profile (PhysicsWorld::Step: sync, Bullet step, write-back, joint
// checks, contact dispatch). After each frame the raw world takes the engine's state and makes the same
// step, timed alone. One iteration is one pass over the first 12 s of the level; the spread is over passes.
void PhysicsStepVersusRawBullet(benchmark::State& state) {
  DenseLevel& level = Level();
  if (!level.ok) {
    state.SkipWithError("level 22 could not be played");
    return;
  }
  Engine& engine = level.engine;
  auto& physics = engine.Service<PhysicsWorld>();
  int iterations = int(state.range(0));
  const float step = engine.time().fixedDeltaTime;
  const int frames = 600;
  std::vector<double> ratios;
  double engineSeconds = 0, rawSeconds = 0;
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    level.Restart(5);
    RawWorld raw(engine, iterations);
    state.ResumeTiming();
    double e = 0, r = 0;
    FrameProfile profile;
    for (int i = 0; i < frames; ++i) {
      engine.SetProfile(&profile);
      level.runner->Step();
      engine.SetProfile(nullptr);
      raw.CopyState();
      auto t0 = Clock::now();
      raw.world.stepSimulation(btScalar(step), 0, btScalar(step));
      r += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    for (const auto& f : profile.frames()) e += f.sections[size_t(ProfileSection::Physics)];
    engineSeconds += e;
    rawSeconds += r;
    steps += frames;
    if (r > 0) ratios.push_back(e / r);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["engine_step_us"] = engineSeconds / double(steps) * 1e6;
  state.counters["raw_step_us"] = rawSeconds / double(steps) * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0.0;
  state.counters["ratio_min"] = ratios.empty() ? 0.0 : ratios.front();
  state.counters["ratio_median"] = Median(ratios);
  state.counters["ratio_max"] = ratios.empty() ? 0.0 : ratios.back();
  state.counters["raw_iterations"] = iterations;
  state.counters["engine_iterations"] = physics.solverIterations();
}
BENCHMARK(PhysicsStepVersusRawBullet)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5);

// One whole engine frame of the level at 60 fps (components, ragdoll drive, physics, UI) for scale.
void LevelFrame(benchmark::State& state) {
  DenseLevel& level = Level();
  if (!level.ok) {
    state.SkipWithError("level 22 could not be played");
    return;
  }
  level.Restart(5);
  for (auto _ : state) level.runner->Step();
}
BENCHMARK(LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
