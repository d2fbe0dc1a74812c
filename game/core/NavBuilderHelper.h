#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Routine.h"
#include "engine/nav/NavMesh.h"

namespace ru::tovrik::game {

// Builds the navigation mesh at run time from the colliders of chosen layers inside fixed bounds and
// keeps it added to the navigation system (one set of data at a time).
class NavBuilderHelper {
 public:
  static inline glm::vec3 BoundsCenter{0.0f};
  static inline glm::vec3 BoundsSize{512.0f, 512.0f, 512.0f};
  // The last built data (null before the first build).
  static inline std::shared_ptr<engine::NavMeshData> NavMeshData;
  // Handle of the data currently added to the navigation system.
  static inline engine::NavMeshDataInstance NavMeshDataInstance;

  // Builds new data from the colliders on the layers of layerMask (agent type 0) and adds it.
  static void Build(int layerMask);
  // Rebuilds the current data in the background on the framework's routine host (layer mask 0).
  static void UpdateNavmeshData();
  // The background rebuild: waits for it, then adds the data and logs "Update finished <seconds>".
  static engine::Routine UpdateNavmeshDataAsync(int layerMask);
  // Build sources from the colliders on the mask's layers within the bounds; logs "Sources found: <n>".
  static std::vector<engine::NavMeshBuildSource> GetBuildSources(int mask);
  // Replaces the added data by NavMeshData (when there is some).
  static void AddNavMeshData();
};

}  // namespace ru::tovrik::game
