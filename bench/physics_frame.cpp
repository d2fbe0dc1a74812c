// The engine's fixed physics step against raw Bullet on the bodies of the densest shipped level (level 22
// mid-play: figures, ropes, platforms, bombs). The raw world gets the same shapes (a plain shape for a
// single collider, a compound for several), masses, poses, joints and continuous-collision settings,
// and steps with the same fixed step; it is run three times: at Bullet's stock solver iterations (10), at
// the engine's project setting (20), and at every world setting the engine steps with (WorldSettings.h:
// passes ended once converged, islands solved apart, bounds of bodies at rest not recomputed). Each repeat times a burst of engine steps and raw steps interleaved; the
// counters give both costs, the ratio, and the spread of the ratio over the repeats. A second benchmark
// measures the engine's own cost per step and per body for 1, 6 and 24 stick figures.
#include <algorithm>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/DenseLevel.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;
using bench::DenseLevel;
using bench::Level;
using bench::RawWorld;

// Thread CPU time: on a shared machine a step descheduled half-way must not count the wait.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sums the CPU time of the engine's 3D physics step (sync, Bullet step, write-back, joint checks, contact
// dispatch): phase callbacks just before and after it.
class StepTimer {
 public:
  explicit StepTimer(Engine& engine) : _engine(engine) {
    _before = engine.AddPhaseCallback(FramePhase::FixedStep, -1, [this] { _start = CpuSeconds(); });
    _after = engine.AddPhaseCallback(FramePhase::FixedStep, 1, [this] { seconds += CpuSeconds() - _start; });
  }
  ~StepTimer() {
    _engine.RemovePhaseCallback(_before);
    _engine.RemovePhaseCallback(_after);
  }
  double seconds = 0;

 private:
  Engine& _engine;
  int _before = 0, _after = 0;
  double _start = 0;
};

// One raw step, its CPU time.
double RawStep(RawWorld& raw, double dt) {
  double t0 = CpuSeconds();
  raw.world.stepSimulation(btScalar(dt), 0, btScalar(dt));
  return CpuSeconds() - t0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The engine's own cost per step against the number of bodies: `figures` stick figures from the shipped
// template (11 bodies and 10 joints each, their active ragdolls holding them up) stand on a floor in a
// bare engine; each frame's physics step is timed (StepTimer) and the raw world, given the same state,
// steps once, timed alone (both in thread CPU time). The overhead is the engine's step less the raw
// step, per step and per body; linear growth keeps the per-body figure flat from 1 to 24 figures.
void StepOverheadPerFigure(benchmark::State& state) {
  const int figures = int(state.range(0));
  const int frames = 150;
  Engine engine;
  Node* floor = Node::Create("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
  for (int i = 0; i < figures; ++i) {
    Node* figure = InstantiatePath("Prefabs/Characters/Character");
    if (!figure) {
      state.SkipWithError("the figure template could not be loaded");
      return;
    }
    figure->SetPosition({2.5f * float(i % 6) - 6.0f, 0, 2.5f * float(i / 6) - 4.0f});
  }
  const double fps = 1.0 / engine.time().fixedDeltaTime;  // one fixed step a frame
  engine.RunFrames(10, fps);
  auto& physics = engine.Service<PhysicsWorld>();
  RawWorld raw(engine, physics.solverIterations());
  StepTimer timer(engine);
  double rawSeconds = 0;
  long steps = 0;
  int bodies = 0;
  for (auto _ : state) {
    for (int i = 0; i < frames; ++i) {
      engine.RunFrames(1, fps);
      raw.CopyState();
      rawSeconds += RawStep(raw, 1.0 / fps);
    }
    steps += frames;
    bodies = physics.bodyCount();
  }
  double engineSeconds = timer.seconds;
  double perStep = 1e6 / double(steps);
  double overhead = (engineSeconds - rawSeconds) * perStep;
  state.counters["figures"] = figures;
  state.counters["bodies"] = bodies;
  state.counters["engine_step_us"] = engineSeconds * perStep;
  state.counters["raw_step_us"] = rawSeconds * perStep;
  state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0.0;
  state.counters["overhead_us"] = overhead;
  state.counters["overhead_per_body_us"] = bodies > 0 ? overhead / bodies : 0.0;
}
// First: it makes and ends its own engine before the level's shared one exists.
BENCHMARK(StepOverheadPerFigure)->Arg(1)->Arg(6)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(5);

// The engine plays the level with its solution as usual (components drive the figures); every frame's
// fixed step is timed (StepTimer). After each frame the raw world takes the engine's state and makes the
// same step, timed alone. One iteration is one pass over the first 12 s of the level; the spread is over passes.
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
  StepTimer timer(engine);
  for (auto _ : state) {
    state.PauseTiming();
    level.Restart(5);
    RawWorld raw(engine, iterations, state.range(1) != 0);
    state.ResumeTiming();
    double startEngine = timer.seconds, r = 0;
    for (int i = 0; i < frames; ++i) {
      level.runner->Step();
      raw.CopyState();
      r += RawStep(raw, step);
    }
    double e = timer.seconds - startEngine;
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
  state.counters["raw_engine_settings"] = double(state.range(1));
  state.counters["engine_iterations"] = physics.solverIterations();
}
// Raw Bullet at 10 and at 20 passes with its own settings, and with every world setting of the engine.
BENCHMARK(PhysicsStepVersusRawBullet)
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
