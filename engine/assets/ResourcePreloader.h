#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

// Loads what its scene will need later in play while the scene loads, so that no frame of play reads
// from disk (a result window, its icons, a sound, an effect's material). `paths` are resource paths or
// folders ("Prefabs/Windows/WinWindow", "Audio/Sounds"); a template also brings in every resource its
// description names ("sprite": "UI/Star"), and so on down. With a GPU the default fonts are read too.
// Loaded assets stay in the resource cache.
class ResourcePreloader final : public Behaviour {
 public:
  std::vector<std::string> paths;

  template <class V>
  void Visit(V& v) {
    v("paths", paths);
  }

  void Awake() override;

  // Loads a path or every resource under a folder (and what templates among them name). Returns how
  // many assets were loaded; an unknown path is logged and skipped.
  static size_t Preload(const std::string& path);

 private:
  static size_t Preload(const std::string& path, std::set<std::string>& seen);
};

}  // namespace engine
