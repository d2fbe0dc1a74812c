/*
 * Walks node trees recursively to find, collect, relayer, measure or destroy nodes. The path
 * lookups build on FindDescendent, and both tag searches share CollectTagged. The methods that
 * take a node pointer accept null and then return an empty result or do nothing.
 */
#include "core/utils/SceneObjectUtils.h"

#include <glm/common.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace ru::tovrik::core::Utils {

using engine::Node;

Node* SceneObjectUtils::FindDescendent(Node* node, const std::string& name) {
  if (!node) return nullptr;
  if (node->name == name) return node;
  for (Node* child : node->children()) {
    if (child->name == name) return child;
    if (Node* found = FindDescendent(child, name)) return found;
  }
  return nullptr;
}

// "HUD.Panel.Title" looks for "HUD", then repeats with "Panel.Title" from that hit. There is no
// backtracking: if the first "Panel" found has no "Title", a second "Panel" under the same "HUD"
// is not tried.
Node* SceneObjectUtils::FindDescendentByPath(Node* node, const std::string& path) {
  size_t dot = path.find('.');
  if (dot == std::string::npos) return FindDescendent(node, path);
  Node* first = FindDescendent(node, path.substr(0, dot));
  return first ? FindDescendentByPath(first, path.substr(dot + 1)) : nullptr;
}

Node* SceneObjectUtils::FindDescendentByPathOnRoot(const std::string& path) {
  for (Node* root : engine::Engine::Current().activeScene().GetRootGameObjects()) {
    // Compares the whole path, so a root whose own name contains dots can be found.
    if (root->name == path) return root;
    if (Node* found = FindDescendentByPath(root, path)) return found;
  }
  return nullptr;
}

namespace {
// The search goes on below a match, so nested nodes with the tag are collected too.
void CollectTagged(Node* node, const std::string& tag, std::vector<Node*>& out) {
  for (Node* child : node->children()) {
    if (child->tag == tag) out.push_back(child);
    CollectTagged(child, tag, out);
  }
}
}  // namespace

std::vector<Node*> SceneObjectUtils::FindObjectsWithTag(Node* parent, const std::string& tag) {
  std::vector<Node*> out;
  if (parent) CollectTagged(parent, tag, out);
  return out;
}

std::vector<Node*> SceneObjectUtils::FindObjectsWithTag(const std::string& tag) {
  std::vector<Node*> out;
  for (Node* root : engine::Engine::Current().activeScene().GetRootGameObjects()) CollectTagged(root, tag, out);
  return out;
}

void SceneObjectUtils::MoveToLayer(Node* node, int layer) {
  if (!node) return;
  node->SetLayer(layer);
  for (Node* child : node->children()) MoveToLayer(child, layer);
}

engine::Bounds SceneObjectUtils::GetBoundsFromRenderer(Node* node) {
  engine::Bounds bounds;
  if (!node) return bounds;
  for (auto* renderer : node->GetComponentsInChildren<engine::Renderer>(true)) {
    auto box = renderer->bounds();
    // Adding both corners covers the box: one from (2,0,0) to (3,1,1) stretches the result from
    // the origin to (3,1,1).
    bounds.Encapsulate(box.min());
    bounds.Encapsulate(box.max());
  }
  return bounds;
}

void SceneObjectUtils::Clear(Node* node) {
  if (!node) return;
  auto children = node->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) engine::Destroy(*it);
}

void SceneObjectUtils::ClearImmediate(Node* node) {
  if (!node) return;
  // Held by value, so the loop does not walk the node's own list while its children are being
  // destroyed.
  auto children = node->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) engine::DestroyImmediate(*it);
}

}  // namespace ru::tovrik::core::Utils
