// Cost of the tween pass: many running tweens advanced by one frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

void BM_FloatTweensPerFrame(benchmark::State& state) {
  engine::Engine engine;
  // The setters below write into these elements by reference, so the vector takes its full size
  // here and must not grow while the tweens run.
  std::vector<float> values(size_t(state.range(0)), 0.0f);
  for (auto& v : values)
    engine::Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
        ->SetLoops(-1, engine::LoopType::Yoyo);
  // One untimed frame runs first, so work done only on a tween's first update stays out of the
  // measured loop.
  engine.RunFrames(1);
  for (auto _ : state) engine.RunFrames(1);
  // Each frame counts one item per tween: 50 frames with 1000 tweens report 50,000 items, so runs
  // of different sizes compare per tween.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloatTweensPerFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NodeRotationTweensPerFrame(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < state.range(0); ++i) {
    engine::Node* node = engine::Node::Create("Rotor");
    engine::Tween::DoLocalRotate(node, {0, 0, -90}, 1.0f, engine::RotateMode::Fast)
        ->SetRelative()
        ->SetEase(engine::Ease::Linear)
        ->SetLoops(-1, engine::LoopType::Incremental);
  }
  engine.RunFrames(1);
  for (auto _ : state) engine.RunFrames(1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodeRotationTweensPerFrame)->Arg(100)->Arg(1000);

// Making and finishing short tweens (a UI that pops many elements).
void BM_CreateAndCompleteTweens(benchmark::State& state) {
  engine::Engine engine;
  float value = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      engine::Tween::To([&] { return value; }, [&](float x) { value = x; }, 1.0f, 0.0f);
    // Zero duration lets this single frame finish the batch of 100, so tweens do not pile up from
    // one iteration to the next.
    engine.RunFrames(1);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CreateAndCompleteTweens);

}  // namespace

BENCHMARK_MAIN();
