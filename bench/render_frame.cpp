// Cost of one frame of a dense level scene at 720 × 1280, drawn offscreen with OpenGL at each quality level
// (the argument; its tier is in the label), against a bare GL program drawing the same draws with the
// same settings (BareGLFrame.h: same meshes and matrices, shaders doing the same lighting and shadow
// filter, shadow map size, multisampling, resolution) in the same run and context. Engine and bare frames
// alternate, each finished before the clock stops; "ratio" is engine over bare for the whole run, with
// the lowest and highest ratio of its blocks of 10 frames. With TOVRIK_BENCH_SHOTS=DIR set, the last
// frame of each level is saved there as tier-N.png (engine) and bare-N.png. The sparks keep every engine
// frame different from the last, so none is skipped as unchanged.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/render/RenderTier.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "bench/BareGLFrame.h"

namespace {

using namespace engine;

// A busy UI: sixty translucent buttons and twenty labels.
void FillUi(UiDrawList& list) {
  // Both programs get their UI from this one function: the render callback set up in BuildScene
  // fills the engine's list with it, and Capture fills a list of its own. A change here therefore
  // reaches both sides of the comparison.
  list.BeginCanvas(0);
  // Six columns by ten rows. The last button, i = 59, starts at x = 20 + 5 * 115 = 595 and y = 40
  // + 9 * 60 = 580, so the grid ends at 695 by 630, inside the 720 wide target and clear of the
  // labels, which start at 900.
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
}

// Forty stick figures of seven parts on twenty platforms, spikes, a rope, sparks and a busy UI.
void BuildScene(Engine& engine) {
  Node* cam = Node::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->SetPosition({0, 6, -24});
  cam->SetEulerAngles({12, 0, 0});
  cam->AddComponent<Camera>()->backgroundTopColor = {0.3f, 0.6f, 1.0f, 1.0f};
  // A level's sun: slanted, so shadows fall sideways across the platforms and the ground.
  Node* sun = Node::Create("Sun");
  sun->SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  // Each part is a node of its own with its own renderer, while the material is shared. The scene
  // comes to 1 + 20 + 40 * 7 + 30 = 331 parts, and so as many draws in Capture.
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
  // Ten figures to a row, four rows: f = 39 stands at x = -10 + 9 * 2.2 = 9.8 and y = 0.2 + 3 *
  // 2.5 = 7.7.
  for (int f = 0; f < 40; ++f) {
    glm::vec3 at(-10.0f + (f % 10) * 2.2f, 0.2f + (f / 10) * 2.5f, -0.5f);
    part("Sphere", at + glm::vec3(0, 1.6f, 0), glm::vec3(0.42f), skin);
    part("Capsule", at + glm::vec3(0, 1.1f, 0), {0.2f, 0.33f, 0.2f}, skin);
    // Four limbs from two tests: l < 2 picks the side (-0.2 or 0.1), and odd l the upper height
    // (1.0 against 0.4).
    for (int l = 0; l < 4; ++l) part("Capsule", at + glm::vec3(l < 2 ? -0.2f : 0.1f, l % 2 ? 1.0f : 0.4f, 0), {0.1f, 0.3f, 0.1f}, skin);
    part("Cylinder", at + glm::vec3(0, 1.9f, 0), {0.25f, 0.06f, 0.25f}, metal);
  }
  for (int i = 0; i < 30; ++i) part("Cone", {-6.0f + i * 0.4f, 0.35f, -2}, {0.35f, 0.7f, 0.35f}, metal);
  auto* line = Node::Create("Rope")->AddComponent<LineRenderer>();
  // A parabola with its top at i = 20 (x = 0, y = 8). It starts at (-5, 0) and ends at i = 39 with
  // (4.75, 0.78).
  for (int i = 0; i < 40; ++i) line->positions.push_back({-5.0f + i * 0.25f, 8.0f - 0.02f * (i - 20) * (i - 20), 0});
  auto* sparks = Node::Create("Sparks")->AddComponent<ParticleSystem>();
  sparks->looping = true;
  sparks->rateOverTime = 200;
  sparks->randomSeed = 1;
  // The callback's id is dropped, so it stays registered for as long as the engine lives; that is
  // why the lambda may hold the engine by reference.
  engine.AddPhaseCallback(FramePhase::Render, RenderSystem::UI_FILL_PRIORITY,
                          [&engine] { FillUi(engine.Service<RenderSystem>().uiDrawList()); });
  // Capture copies live particles and world matrices, so some frames must have run before it is
  // called.
  engine.RunFrames(5);
}

// Parents are visited before their children, to any depth, with no test of whether a node is
// active.
void Walk(Node* node, const std::function<void(Node*)>& visit) {
  visit(node);
  for (size_t i = 0; i < node->childCount(); ++i) Walk(node->GetChild(i), visit);
}

// The engine's scene, after its frames ran, as the bare program's lists: what each renderer draws where.
bench::BareScene Capture(Engine& engine) {
  // The result is a snapshot taken once: the bare program goes on drawing these sparks while the
  // engine's keep moving.
  bench::BareScene scene;
  Camera* camera = Camera::main();
  scene.viewProj = camera->viewProjection();
  scene.backgroundBottom = camera->backgroundColor;
  // A top colour with zero alpha counts as unset, and the background is then one flat colour.
  scene.backgroundTop = camera->backgroundTopColor.a > 0 ? camera->backgroundTopColor : camera->backgroundColor;
  scene.backgroundBottom.a = scene.backgroundTop.a = 1.0f;
  const RenderSettings& settings = engine.Service<RenderSystem>().settings();
  scene.ambient = glm::vec3(settings.ambientLight);
  std::map<const Mesh*, int> meshIndex;
  bool anyCaster = false;
  Bounds casters;
  // Read once for the whole walk: the rope's ribbon turns towards the eye, and the sparks are
  // spanned by right and up.
  glm::vec3 eye = camera->node()->position(), right = camera->node()->right(), up = camera->node()->up();
  auto visit = [&](Node* node) {
    // The bare scene holds one light, so with several the last one visited would win.
    if (auto* light = node->GetComponent<Light>()) {
      scene.lightDir = glm::normalize(light->direction());
      scene.lightColor = glm::vec3(light->color) * light->intensity;
      scene.shadowStrength = light->shadowStrength;
    }
    if (auto* r = node->GetComponent<MeshRenderer>()) {
      auto mesh = r->sharedMesh();
      if (!mesh) return;
      // The index is the list's size before the push, so the first mesh gets 0. For a mesh already
      // known emplace changes nothing and returns its old index, so shared geometry is copied
      // once.
      auto [it, added] = meshIndex.emplace(mesh.get(), int(scene.meshes.size()));
      if (added) {
        bench::BareScene::MeshData data;
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
          glm::vec3 p = mesh->vertices[i], n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
          glm::vec2 t = i < mesh->uv.size() ? mesh->uv[i] : glm::vec2(0.0f);
          // Twelve floats a vertex: position, normal, uv and four ones. A mesh of 24 vertices
          // gives 288 floats.
          data.vertices.insert(data.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, 1, 1, 1, 1});
        }
        data.indices = mesh->indices;
        scene.meshes.push_back(std::move(data));
      }
      scene.draws.push_back({it->second, node->localToWorldMatrix(), r->DrawMaterial().finalColor(), r->castShadows,
                             r->receiveShadows});
      if (r->castShadows) {
        // The first caster sets the box outright, so the result does not depend on what a default
        // Bounds covers.
        if (!anyCaster) casters = r->bounds();
        else casters.Encapsulate(r->bounds());
        anyCaster = true;
      }
    }
    if (auto* line = node->GetComponent<LineRenderer>()) {
      auto points = line->WorldPositions();
      // Written as i + 1 < size because size() - 1 would wrap round on an empty list. The rope's
      // 40 points give 39 segments, or 234 vertices.
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Perpendicular to both the segment and the line to the eye, so the ribbon faces the
        // camera. It needs distinct points and a segment not aimed straight at the eye, or the
        // cross product is zero and cannot be normalized.
        glm::vec3 side = glm::normalize(glm::cross(points[i + 1] - points[i], eye - points[i])) * line->startWidth * 0.5f;
        bench::BareScene::ColorVertex a{points[i] - side, {0, 0}, line->startColor}, b{points[i] + side, {0, 1}, line->startColor};
        bench::BareScene::ColorVertex c{points[i + 1] + side, {1, 1}, line->endColor}, d{points[i + 1] - side, {1, 0}, line->endColor};
        scene.lines.insert(scene.lines.end(), {a, b, c, a, c, d});
      }
    }
    if (auto* ps = node->GetComponent<ParticleSystem>()) {
      for (const auto& p : ps->particles()) {
        float h = ps->SizeOf(p) * 0.5f;
        glm::vec4 c = ps->ColorOf(p);
        glm::vec3 r = right * h, u = up * h;
        bench::BareScene::ColorVertex a{p.position - r - u, {0, 0}, c}, b{p.position - r + u, {0, 1}, c};
        // Named cc because c already holds the colour.
        bench::BareScene::ColorVertex cc{p.position + r + u, {1, 1}, c}, d{p.position + r - u, {1, 0}, c};
        scene.particles.insert(scene.particles.end(), {a, b, cc, a, cc, d});
      }
    }
  };
  // The caster box is complete only after the whole walk, so the light's matrix has to be worked
  // out below it.
  for (Node* root : engine.activeScene().GetRootGameObjects()) Walk(root, visit);
  // The light's box around the casters, fitted the way the engine fits it.
  if (anyCaster) {
    casters.extents = glm::min(casters.extents, glm::vec3(settings.shadowDistance));
    // The length of the extents serves as a sphere's radius, so the box has the same size
    // whichever way the light points: extents of (3, 4, 12) give 13.
    float radius = std::max(0.5f, glm::length(casters.extents));
    // lookAt needs an up vector that is not parallel to the view direction, so a light within
    // about 18 degrees of vertical uses z instead.
    glm::vec3 lightUp = std::abs(scene.lightDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // With a radius of 13 the eye stands 26 back from the centre and the far plane is at 52, so
    // the sphere, at depths 13 to 39, lies wholly between the planes.
    scene.lightViewProj = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f) *
                          glm::lookAt(casters.center - scene.lightDir * radius * 2.0f, casters.center, lightUp);
  }
  // UI: the quads as they are; each label as one glyph quad per letter of its size, sampling a coverage atlas.
  UiDrawList list;
  FillUi(list);
  // uv holds the corner for p0 in x and y and the one for p1 in z and w. The two triangles share
  // the diagonal from p0 to p1.
  auto quad = [](std::vector<bench::BareScene::UiVertex>& out, glm::vec2 p0, glm::vec2 p1, glm::vec4 uv, glm::vec4 color) {
    bench::BareScene::UiVertex a{p0, {uv.x, uv.y}, color}, b{{p0.x, p1.y}, {uv.x, uv.w}, color};
    bench::BareScene::UiVertex c{p1, {uv.z, uv.w}, color}, d{{p1.x, p0.y}, {uv.z, uv.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
  };
  // The first canvas is enough because FillUi begins just one.
  for (const auto& item : list.canvases().front().items) {
    if (item.kind == UiDrawList::Item::Kind::Quad) {
      // Two opposite corners describe the quad only while it is an upright rectangle; a rotated
      // one would need all four.
      quad(scene.quads, item.quad.corners[0], item.quad.corners[2], {0, 0, 1, 1}, item.quad.color);
    } else if (item.kind == UiDrawList::Item::Kind::Text) {
      const UiText& t = item.text;
      float x = t.rectMin.x, y = t.rectMin.y + t.rectSize.y - t.pixelSize;
      for (char ch : t.text) {
        // A space advances x but draws nothing. At 32 pixels a glyph is 16 by 22.4 and the next
        // starts 17.6 further on; "Level 1" gives six quads, and all twenty labels 131. Every
        // letter samples the same patch of the atlas.
        if (ch != ' ') quad(scene.glyphs, {x, y}, {x + 0.5f * t.pixelSize, y + 0.7f * t.pixelSize}, {0.1f, 0.1f, 0.12f, 0.13f}, t.color);
        x += 0.55f * t.pixelSize;
      }
    }
  }
  return scene;
}

void SaveShot(const char* name, int level, const std::vector<uint8_t>& rgba, int w, int h) {
  if (const char* dir = std::getenv("TOVRIK_BENCH_SHOTS"))
    WritePng(std::string(dir) + "/" + name + "-" + std::to_string(level) + ".png", w, h, rgba);
}

// Order matters here: the window brings the GL context that the loaded functions and the bare
// program need, the quality level is set before the scene's first frames, and Capture follows
// those frames.
void RenderFrameGlVersusBare(benchmark::State& state) {
  Log::SetLevel(LogLevel::Warning);
  const int level = int(state.range(0));
  Engine engine;
  WindowOptions options;
  options.visible = false;
  options.width = 720;
  options.height = 1280;
  // With vsync on, waiting for the display would be counted as frame time.
  options.vsync = false;
  std::string error;
  auto& rs = engine.Service<RenderSystem>();
  if (!rs.StartWindow(options, error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine.Service<platform::Quality>().SetLevel(level);
  BuildScene(engine);
  state.SetLabel(engine.Service<platform::Quality>().levelName() + ": " + rs.tierDescription());

  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  auto getIntegerv = reinterpret_cast<void (*)(GLenum, GLint*)>(SDL_GL_GetProcAddress("glGetIntegerv"));
  GLint maxSamples = 0;
  getIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The sample count is capped by what the driver offers. The tier is worked out here so that its
  // scale, samples, shadow map size and taps can be handed to the bare program.
  RenderTier tier = RenderTier::ForLevel(level, std::min(options.msaaSamples, int(maxSamples)), rs.settings().shadowMapSize);
  bench::BareScene scene = Capture(engine);
  bench::BareSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.scale = tier.resolutionScale;
  settings.samples = tier.msaaSamples;
  settings.shadowMapSize = tier.shadowMapSize;
  settings.shadowTaps = tier.shadowTaps;
  bench::BareGLFrame bare;
  if (!bare.Init(scene, settings, error)) {
    state.SkipWithError(("bare GL program: " + error).c_str());
    return;
  }
  // Warm-up, so that first-use costs stay out of the timing; the engine had its own five frames in
  // BuildScene.
  for (int i = 0; i < 3; ++i) bare.Render();

  using clock = std::chrono::steady_clock;
  double engineTotal = 0, bareTotal = 0, engineBlock = 0, bareBlock = 0;
  std::vector<double> blockRatios;
  int frames = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    engine.RunFrames(1);
    // GL may still have the engine's work queued when RunFrames returns. Without this wait that
    // work would be charged to the bare frame timed next.
    finish();
    auto t1 = clock::now();
    bare.Render();
    auto t2 = clock::now();
    engineBlock += std::chrono::duration<double>(t1 - t0).count();
    bareBlock += std::chrono::duration<double>(t2 - t1).count();
    // Sixty iterations give six block ratios. Block times move into the totals here and start
    // again from zero.
    if (++frames % 10 == 0) {
      blockRatios.push_back(engineBlock / bareBlock);
      engineTotal += engineBlock;
      bareTotal += bareBlock;
      engineBlock = bareBlock = 0;
    }
  }
  // Adds the frames of an unfinished block: with 64 iterations the last 4 would count in the
  // totals but give no block ratio.
  engineTotal += engineBlock;
  bareTotal += bareBlock;
  state.counters["engine_ms"] = 1000.0 * engineTotal / std::max(1, frames);
  state.counters["bare_ms"] = 1000.0 * bareTotal / std::max(1, frames);
  state.counters["ratio"] = bareTotal > 0 ? engineTotal / bareTotal : 0.0;
  if (!blockRatios.empty()) {
    state.counters["ratio_min"] = *std::min_element(blockRatios.begin(), blockRatios.end());
    state.counters["ratio_max"] = *std::max_element(blockRatios.begin(), blockRatios.end());
  }
  // Read back after the loop, so the copying is not timed.
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (rs.ReadPixels(pixels, w, h)) SaveShot("tier", level, pixels, w, h);
  bare.Read(pixels, w, h);
  SaveShot("bare", level, pixels, w, h);
}
BENCHMARK(RenderFrameGlVersusBare)->Unit(benchmark::kMillisecond)->Iterations(60)->DenseRange(0, 5);

void RenderFrameNull(benchmark::State& state) {
  Log::SetLevel(LogLevel::Warning);
  Engine headless;
  // No window is started in this benchmark, so the frame size is set directly. BuildScene runs its
  // five frames before the timed loop.
  headless.Service<RenderSystem>().SetSize(720, 1280);
  BuildScene(headless);
  for (auto _ : state) headless.RunFrames(1);
}
BENCHMARK(RenderFrameNull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
