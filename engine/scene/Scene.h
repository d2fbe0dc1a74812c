#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// A loaded scene: its name, build index and root nodes (which it owns). The engine keeps the active scene
// and a separate persistent scene for roots that survive scene loads.
class Scene {
 public:
  Scene(std::string name, int buildIndex, std::string path);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  int buildIndex() const { return _buildIndex; }
  const std::string& path() const { return _path; }
  bool isLoaded() const { return _loaded; }
  // Root nodes in order (a copy).
  std::vector<Node*> GetRootGameObjects() const;
  size_t rootCount() const { return _roots.size(); }

 private:
  friend class Node;
  friend class Engine;
  friend class SceneManager;
  void AddRoot(std::unique_ptr<Node> node, size_t index = size_t(-1));
  std::unique_ptr<Node> RemoveRoot(Node* node);
  size_t IndexOf(const Node* node) const;

  std::string _name;
  int _buildIndex;
  std::string _path;
  bool _loaded = true;
  std::vector<std::unique_ptr<Node>> _roots;
};

}  // namespace engine
