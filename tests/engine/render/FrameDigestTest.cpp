// The frame digest: a frame like the last one is not drawn again, so everything that changes the
// picture must change the digest.
#include "engine/render/FrameDigest.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// One frame is put together by hand and passed to DigestOf again and again. It points at the scene
// objects and the UI list, so edits to them reach the digest without rebuilding the frame. Repeats
// without a change must agree; then each edit is applied on top of the earlier ones and must
// differ from the digest just before it. The extra argument and live particles come last.
TEST(FrameDigest, EveryChangeToWhatIsDrawnChangesItAndNothingElseDoes) {
  Engine engine;
  auto* camera = Node::Create("Camera")->AddComponent<Camera>();
  auto* light = Node::Create("Sun")->AddComponent<Light>();
  Node* boxNode = Node::Create("Box");
  auto* box = boxNode->AddComponent<MeshRenderer>();
  box->mesh = "Cube";
  box->material = std::make_shared<Material>(glm::vec4(1, 0, 0, 1));
  auto texture = std::make_shared<Texture>(2, 2);
  box->material->texture = texture;
  auto* line = Node::Create("Rope")->AddComponent<LineRenderer>();
  line->positions = {{0, 0, 0}, {1, 1, 0}};
  auto* sparks = Node::Create("Sparks")->AddComponent<ParticleSystem>();
  UiDrawList ui;
  UiText label;
  label.text = "Level 1";

  RenderSystem::Frame frame;
  frame.width = 720;
  frame.height = 1280;
  frame.cameras = {camera};
  frame.light = light;
  // The particle system is in the frame from the start but has emitted nothing, so the equal
  // digests below can hold.
  frame.renderers = {box, line, sparks};
  frame.overlays = {{10, {1, 1, 1, 0.5f}}};
  frame.ui = &ui;
  // Clearing first makes a refill give the same list instead of a longer one. The label is copied
  // in by this call or read through it, so a new text is followed by another fill.
  auto fillUi = [&] {
    ui.Clear();
    ui.BeginCanvas(0);
    ui.AddQuad(UiDrawList::RectQuad({0, 0, 100, 50}, {1, 1, 1, 1}));
    ui.AddText(label);
  };
  fillUi();

  uint64_t last = DigestOf(frame);
  EXPECT_EQ(DigestOf(frame), last) << "an unchanged frame";
  fillUi();
  EXPECT_EQ(DigestOf(frame), last) << "the same UI filled again";

  // Order matters, as the edits share state: the texture's pixels must change before its material
  // is replaced, and the box's edits must come before the erase, which removes the box as first
  // renderer.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a node moves", [&] { boxNode->SetPosition({0, 1, 0}); }},
      {"material colour", [&] { box->material->color = {0, 1, 0, 1}; }},
      {"material emission", [&] { box->material->emission = 0.5f; }},
      {"texture pixels", [&] { texture->SetPixel(0, 0, {0, 0, 0, 255}); texture->Apply(); }},
      {"another material", [&] { box->material = std::make_shared<Material>(glm::vec4(0, 1, 0, 1)); }},
      {"receives no shadows", [&] { box->receiveShadows = false; }},
      {"camera background", [&] { camera->backgroundColor = {1, 0, 0, 1}; }},
      {"camera field of view", [&] { camera->fieldOfView = 40; }},
      {"light intensity", [&] { light->intensity = 0.2f; }},
      {"line point", [&] { line->positions[1] = {2, 1, 0}; }},
      {"UI quad colour", [&] { ui.AddQuad(UiDrawList::RectQuad({0, 0, 10, 10}, {0, 0, 0, 1})); }},
      {"UI text", [&] { label.text = "Level 2"; fillUi(); }},
      {"overlay alpha", [&] { frame.overlays[0].color.a = 0.6f; }},
      {"a renderer no longer drawn", [&] { frame.renderers.erase(frame.renderers.begin()); }},
      {"quality level", [&] { frame.qualityLevel = 1; }},
      {"size", [&] { frame.width = 360; }},
  };
  for (const auto& [name, change] : changes) {
    change();
    uint64_t now = DigestOf(frame);
    EXPECT_NE(now, last) << name;
    last = now;
  }
  EXPECT_NE(DigestOf(frame, 1), DigestOf(frame, 2)) << "what the caller draws on top";

  // Must stay last: from here two digests differ even with no edit between them.
  sparks->Emit(3);
  EXPECT_NE(DigestOf(frame), DigestOf(frame)) << "live particles change by themselves";
}

}  // namespace
}  // namespace engine
