#pragma once
#include <string>
#include <vector>

#include "engine/render/Bounds.h"

namespace engine {
class Node;
}

namespace ru::tovrik::core::Utils {

// Stateless lookups that wire designer-made scenes and templates to code by names and tags.
class SceneObjectUtils {
 public:
  // Depth-first pre-order search of node's subtree, node itself first; names compare exactly.
  static engine::Node* FindDescendent(engine::Node* node, const std::string& name);
  // Dotted path: each part is searched anywhere below the previous hit; null as soon as a part is missing.
  static engine::Node* FindDescendentByPath(engine::Node* node, const std::string& path);
  // Over the active scene's roots in order: a root named exactly `path`, else the path below that root.
  static engine::Node* FindDescendentByPathOnRoot(const std::string& path);
  // Every descendant of parent (parent excluded) with this tag, in pre-order.
  static std::vector<engine::Node*> FindObjectsWithTag(engine::Node* parent, const std::string& tag);
  // The same over the active scene's roots (roots themselves never included).
  static std::vector<engine::Node*> FindObjectsWithTag(const std::string& tag);
  static void MoveToLayer(engine::Node* node, int layer);
  // Box from the world origin grown to hold every renderer's bounds in the subtree (contains the origin).
  static engine::Bounds GetBoundsFromRenderer(engine::Node* node);
  // Destroys every child, last first, at the end of the frame / at once.
  static void Clear(engine::Node* node);
  static void ClearImmediate(engine::Node* node);
};

}  // namespace ru::tovrik::core::Utils
