/*
 * Finds scene nodes by name and taps them the way a player would, through queued input. A tap by
 * path looks the node up, checks that a raycast at its centre reaches it, then queues the tap
 * there and runs one frame to process it. A node that is missing, inactive or covered stops this
 * before any input is queued.
 */
#include "tests/support/UiTap.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tests {

namespace {
// Depth first, the node itself before its children, so with duplicate names the first in that
// order wins.
engine::Node* FindBelow(engine::Node* node, const std::string& name) {
  if (node->name == name) return node;
  for (engine::Node* child : node->children())
    if (engine::Node* hit = FindBelow(child, name)) return hit;
  return nullptr;
}
// For "ShopWindow.CloseButton" the first dot is at 10: "ShopWindow" is found, then "CloseButton"
// is searched from there. Only the first hit of each name is followed, so a second ShopWindow
// under the same root is not tried.
engine::Node* FindPath(engine::Node* node, const std::string& path) {
  size_t dot = path.find('.');
  engine::Node* first = FindBelow(node, path.substr(0, dot));
  if (!first || dot == std::string::npos) return first;
  return FindPath(first, path.substr(dot + 1));
}
}  // namespace

engine::Node* FindNodeByPath(const std::string& path) {
  auto& engine = engine::Engine::Current();
  for (engine::Scene* scene : {&engine.scenes().GetActiveScene(), &engine.persistentScene()})
    for (engine::Node* root : scene->GetRootGameObjects())
      if (engine::Node* hit = FindPath(root, path)) return hit;
  return nullptr;
}

glm::vec2 ScreenCenterOf(engine::Node* node) {
  auto* rt = node->GetComponent<engine::RectTransform>();
  if (!rt) return glm::vec2(0.0f);
  auto corners = rt->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite, so their mean is the centre.
  return (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
}

bool IsTappable(engine::Node* node) {
  if (!node || !node->activeInHierarchy()) return false;
  auto& ui = engine::UiSystem::Current();
  // Layout changes made since the last frame must be applied before the centre is computed and the
  // raycast made.
  ui.RebuildLayouts();
  engine::Graphic* top = ui.RaycastTop(ScreenCenterOf(node));
  // A button's label often lies on top of it, so a hit on a descendant counts as well.
  return top && (top->node() == node || top->node()->IsChildOf(node));
}

void TapAt(engine::Engine& engine, glm::vec2 screenPoint) {
  engine.Service<engine::UiSystem>();
  engine.Service<engine::Input>().QueueTap(screenPoint);
  engine.RunFrames(1);
}

bool TapNode(engine::Engine& engine, engine::Node* node) {
  engine.Service<engine::UiSystem>();
  if (!IsTappable(node)) return false;
  TapAt(engine, ScreenCenterOf(node));
  return true;
}

bool TapNode(engine::Engine& engine, const std::string& path) { return TapNode(engine, FindNodeByPath(path)); }

}  // namespace tests
