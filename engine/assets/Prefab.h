#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Asset.h"
#include "engine/json/JsonFwd.h"

namespace engine {

class Node;

// A template: a node tree kept as its JSON description and built anew by every Instantiate.
//
// Node form (every member optional but "name"):
//   { "name": "Door", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees) or [x,y,z,w], "scale": [x,y,z],
//     "components": [ { "type": "LevelButton", "enabled": true, <fields of the type's Visit list> } ],
//     "children": [ <node>, ... ],
//     "prefab": "Prefabs/Mechanisms/LevelButton",   -- build that template here instead, then apply:
//     "patch": { "Child/Path": { <node members to change: active, position, components ...> } } }
// With "prefab", this node's own members override the built template's root, its components are filled
// into the root's component of the same type (or added), its children are appended, and each "patch"
// entry changes a node inside the built template.
// References to nodes and components inside the template are paths from the template root: "" is the
// root, "Body/Hips" a descendant, "Body/Hips#Rigidbody" the component of that type on it. Authored calls
// (a button's OnClick) use the same paths as targets.
class Prefab final : public Asset {
 public:
  JsonHolder root;  // the node description
};

// Bounds of one build, whatever the templates say: a template met again while it is being expanded
// (directly, through others, or twice down one branch) is a cycle error; nodes may nest (children and
// templates together) at most MAX_TEMPLATE_DEPTH levels; a build stops with an error before making more
// than MAX_TEMPLATE_NODES nodes. A build that hits a bound leaves nothing behind.
constexpr int MAX_TEMPLATE_DEPTH = 64;
constexpr size_t MAX_TEMPLATE_NODES = 50000;

// Builds a copy of the template under parent (null: a root of the active scene). Returns null (and logs
// the error naming the template and the JSON path of the fault) when the description is malformed; a
// failed build leaves nothing behind. The copy's creation steps run after it is fully built.
Node* Instantiate(const Prefab& prefab, Node* parent = nullptr);
Node* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation, Node* parent = nullptr);
// Clones a live subtree (its registered components with their Visit fields; references inside the
// subtree point into the copy, references outside keep their targets).
Node* Instantiate(const Node* original, Node* parent = nullptr);
// Loads a template by resource path and instantiates it; null when absent or malformed.
Node* InstantiatePath(const std::string& path, Node* parent = nullptr);

// Builds nodes from a node description (scenes use this for their roots). `source` names the file for
// errors. Returns null and sets error on a malformed description.
Node* BuildFromJson(const Json& description, Node* parent, const std::string& source, std::string& error);
// Writes a live subtree in the node form.
Json NodeToJson(const Node* node);

}  // namespace engine
