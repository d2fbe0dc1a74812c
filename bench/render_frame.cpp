// Cost of one frame of a dense level scene at 720 × 1280: drawn offscreen with OpenGL at each quality level
// (the argument; its tier is in the label), and the same scene with the null renderer (headless) in the
// same run. "ratio" is the GL frame over the null frame. With TOVRIK_BENCH_SHOTS=DIR set, the last GL
// frame of each level is saved there as tier-N.png.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Quality.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace engine;

// Forty stick figures of seven parts on twenty platforms, spikes, a rope, sparks and a busy UI.
void BuildScene(Engine& engine) {
  Node* cam = Node::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->SetPosition({0, 6, -24});
  cam->SetEulerAngles({12, 0, 0});
  cam->AddComponent<Camera>()->backgroundTopColor = {0.3f, 0.6f, 1.0f, 1.0f};
  Node::Create("Sun")->AddComponent<Light>();
  Node::Create("Sun")->SetEulerAngles({50, -30, 0});
  auto part = [](const char* mesh, glm::vec3 p, glm::vec3 s, std::shared_ptr<Material> m) {
    Node* n = Node::Create(mesh);
    n->SetPosition(p);
    n->SetLocalScale(s);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = std::move(m);
  };
  auto ground = std::make_shared<Material>(glm::vec4(0.45f, 0.78f, 0.5f, 1));
  auto platform = std::make_shared<Material>(glm::vec4(0.94f, 0.95f, 0.98f, 1));
  auto skin = std::make_shared<Material>(glm::vec4(0.95f, 0.26f, 0.26f, 1));
  auto metal = std::make_shared<Material>(glm::vec4(0.56f, 0.59f, 0.67f, 1));
  part("Cube", {0, -0.5f, 0}, {60, 1, 30}, ground);
  for (int i = 0; i < 20; ++i) part("Cube", {-9.0f + (i % 5) * 4.5f, 1.0f + (i / 5) * 2.5f, 0}, {3, 0.4f, 2}, platform);
  for (int f = 0; f < 40; ++f) {
    glm::vec3 at(-10.0f + (f % 10) * 2.2f, 0.2f + (f / 10) * 2.5f, -0.5f);
    part("Sphere", at + glm::vec3(0, 1.6f, 0), glm::vec3(0.42f), skin);
    part("Capsule", at + glm::vec3(0, 1.1f, 0), {0.2f, 0.33f, 0.2f}, skin);
    for (int l = 0; l < 4; ++l) part("Capsule", at + glm::vec3(l < 2 ? -0.2f : 0.1f, l % 2 ? 1.0f : 0.4f, 0), {0.1f, 0.3f, 0.1f}, skin);
    part("Cylinder", at + glm::vec3(0, 1.9f, 0), {0.25f, 0.06f, 0.25f}, metal);
  }
  for (int i = 0; i < 30; ++i) part("Cone", {-6.0f + i * 0.4f, 0.35f, -2}, {0.35f, 0.7f, 0.35f}, metal);
  auto* line = Node::Create("Rope")->AddComponent<LineRenderer>();
  for (int i = 0; i < 40; ++i) line->positions.push_back({-5.0f + i * 0.25f, 8.0f - 0.02f * (i - 20) * (i - 20), 0});
  auto* sparks = Node::Create("Sparks")->AddComponent<ParticleSystem>();
  sparks->looping = true;
  sparks->rateOverTime = 200;
  sparks->randomSeed = 1;
  engine.AddPhaseCallback(FramePhase::Render, RenderSystem::UI_FILL_PRIORITY, [&engine] {
    UiDrawList& list = engine.Service<RenderSystem>().uiDrawList();
    list.BeginCanvas(0);
    for (int i = 0; i < 60; ++i)
      list.AddQuad(UiDrawList::RectQuad({20.0f + (i % 6) * 115, 40.0f + (i / 6) * 60, 100, 50}, {1, 1, 1, 0.8f}));
    for (int i = 0; i < 20; ++i) {
      UiText t;
      t.text = "Level " + std::to_string(i + 1);
      t.pixelSize = 32;
      t.rectMin = {40.0f + (i % 4) * 170, 900.0f + (i / 4) * 60};
      t.rectSize = {160, 50};
      list.AddText(t);
    }
  });
  engine.RunFrames(5);
}

double FrameSeconds(Engine& engine) {
  auto start = std::chrono::steady_clock::now();
  engine.RunFrames(1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RenderFrameGlVersusNull(benchmark::State& state) {
  Log::SetLevel(LogLevel::Warning);
  auto glEngine = std::make_unique<Engine>();
  Engine& gl = *glEngine;
  WindowOptions options;
  options.visible = false;
  options.width = 720;
  options.height = 1280;
  options.vsync = false;
  std::string error;
  if (!gl.Service<RenderSystem>().StartWindow(options, error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  gl.Service<platform::Quality>().SetLevel(int(state.range(0)));
  BuildScene(gl);
  state.SetLabel(gl.Service<platform::Quality>().levelName() + ": " + gl.Service<RenderSystem>().tierDescription());
  double glTotal = 0, nullTotal = 0;
  int frames = 0;
  for (auto _ : state) {
    glTotal += FrameSeconds(gl);
    ++frames;
  }
  state.counters["gl_ms"] = 1000.0 * glTotal / std::max(1, frames);
  state.counters["frames"] = frames;
  if (const char* dir = std::getenv("TOVRIK_BENCH_SHOTS"))
    gl.Service<RenderSystem>().SaveScreenshot(std::string(dir) + "/tier-" + std::to_string(state.range(0)) + ".png");
  // The same scene headless, once the GL engine is gone (one engine is current at a time).
  glEngine.reset();
  {
    Engine headless;
    headless.Service<RenderSystem>().SetSize(720, 1280);
    BuildScene(headless);
    for (int i = 0; i < frames; ++i) nullTotal += FrameSeconds(headless);
  }
  state.counters["null_ms"] = 1000.0 * nullTotal / std::max(1, frames);
  state.counters["ratio"] = nullTotal > 0 ? glTotal / nullTotal : 0.0;
}
BENCHMARK(RenderFrameGlVersusNull)->Unit(benchmark::kMillisecond)->Iterations(60)->DenseRange(0, 5);

void RenderFrameNull(benchmark::State& state) {
  Log::SetLevel(LogLevel::Warning);
  Engine headless;
  headless.Service<RenderSystem>().SetSize(720, 1280);
  BuildScene(headless);
  for (auto _ : state) headless.RunFrames(1);
}
BENCHMARK(RenderFrameNull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
