/*
 * Finds which canvas decides scale and which decides draw order, and turns the screen size into
 * canvas units. Both searches climb through the enabled canvases above: scale comes from the
 * topmost one, order from the nearest that is a root or overrides sorting. The computed scale is
 * remembered on the root, so nested canvases share one answer.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

ENGINE_REGISTER_COMPONENT(engine::Canvas, "Canvas");

namespace engine {

namespace {
uint64_t g_enableSequence = 0;
// The search starts at the parent, so a canvas never finds itself. Disabled canvases are passed
// over, which makes a nested canvas a root while all those above it are disabled.
Canvas* ParentCanvas(const Node* node) {
  for (Node* n = node->parent(); n; n = n->parent())
    for (auto* c : n->GetComponents<Canvas>())
      if (c->enabled()) return c;
  return nullptr;
}
}  // namespace

void Canvas::Awake() { EnsureRectTransform(node()); }

void Canvas::OnEnable() {
  // Each enable takes a new, higher number, so enabling a canvas again moves it above others of
  // equal order.
  _enableSequence = ++g_enableSequence;
  UiSystem::Current().Register(this);
}

void Canvas::OnDisable() {
  if (auto* ui = UiSystem::TryCurrent()) ui->Unregister(this);
}

bool Canvas::isRootCanvas() const { return ParentCanvas(node()) == nullptr; }

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  while (Canvas* parent = ParentCanvas(c->node())) c = parent;
  return const_cast<Canvas*>(c);
}

bool Canvas::isSortingRoot() const { return overrideSorting || isRootCanvas(); }

Canvas* Canvas::sortingCanvas() const {
  // The loop cannot run off the top: a canvas with no enabled canvas above it is a sorting root
  // itself.
  const Canvas* c = this;
  while (!c->isSortingRoot()) c = ParentCanvas(c->node());
  return const_cast<Canvas*>(c);
}

int Canvas::renderOrder() const { return sortingCanvas()->sortingOrder; }

float Canvas::ComputeScaleFactor(CanvasScaleMode mode, glm::vec2 screen, glm::vec2 reference, float match,
                                 float constant) {
  if (mode == CanvasScaleMode::ConstantPixelSize) return constant > 0.0f ? constant : 1.0f;
  // Keeps zero and negative sizes away from the division and the logarithms below.
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  match = std::clamp(match, 0.0f, 1.0f);
  float logWidth = std::log2(screen.x / reference.x);
  float logHeight = std::log2(screen.y / reference.y);
  // Blending in log space makes doubling and halving cancel out. A 1440 x 1280 screen against 720
  // x 1280 gives logs 1 and 0; match 0.5 yields 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // Every rectangle under the canvas asks for this: remember the last answer with what it came from.
  ScaleInputs in{root->scaleMode, screenSize(), root->referenceResolution, root->matchWidthOrHeight,
                 root->scaleFactorConstant};
  if (!root->_scaleKnown || !(root->_scaleInputs == in)) {
    root->_scale = ComputeScaleFactor(in.mode, in.screen, in.reference, in.match, in.constant);
    root->_scaleInputs = in;
    root->_scaleKnown = true;
    // Settings written directly (not through a template) reach the remembered rectangles here: every
    // frame's layout asks for the scale.
    RectTransform::LayoutChanged();
  }
  return root->_scale;
}

glm::vec2 Canvas::canvasSize() const { return screenSize() / scaleFactor(); }

glm::vec2 Canvas::screenSize() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return {720.0f, 1280.0f};
  auto& input = engine->Service<Input>();
  return {float(input.screenWidth()), float(input.screenHeight())};
}

void Canvas::ForceUpdateCanvases() {
  if (auto* ui = UiSystem::TryCurrent()) ui->RebuildLayouts();
}

}  // namespace engine
