/*
 * Keeps a scene's ordered list of root nodes, setting a node's back pointers as it enters the list
 * and handing ownership back to the caller when it leaves.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Node.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex, std::string path)
    : _name(std::move(name)), _buildIndex(buildIndex), _path(std::move(path)) {}

// Defined here, where Node is a complete type, because destroying the owned roots needs its
// destructor.
Scene::~Scene() = default;

std::vector<Node*> Scene::GetRootGameObjects() const {
  std::vector<Node*> out;
  out.reserve(_roots.size());
  for (auto& r : _roots)
    if (r->IsAlive()) out.push_back(r.get());
  return out;
}

void Scene::AddRoot(std::unique_ptr<Node> node, size_t index) {
  node->_scene = this;
  node->_parent = nullptr;
  // The default index, the largest size_t, lands here and appends.
  if (index >= _roots.size()) _roots.push_back(std::move(node));
  else _roots.insert(_roots.begin() + long(index), std::move(node));
  Node::StructureChanged();
}

std::unique_ptr<Node> Scene::RemoveRoot(Node* node) {
  for (auto it = _roots.begin(); it != _roots.end(); ++it) {
    if (it->get() == node) {
      auto owned = std::move(*it);
      _roots.erase(it);
      owned->_scene = nullptr;
      return owned;
    }
  }
  return nullptr;
}

size_t Scene::IndexOf(const Node* node) const {
  for (size_t i = 0; i < _roots.size(); ++i)
    if (_roots[i].get() == node) return i;
  // A node that isn't a root also gives 0.
  return 0;
}

}  // namespace engine
