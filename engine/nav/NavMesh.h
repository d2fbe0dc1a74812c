#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Event.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh;
class NavMeshSystem;

// Agent and voxel settings of a navigation build.
struct NavMeshBuildSettings {
  int agentTypeID = 0;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentSlope = 45.0f;   // degrees
  float agentClimb = 0.75f;   // step height, m
  float voxelSize = 0.1666667f;
  float minRegionArea = 2.0f; // m^2; smaller islands are dropped
};

// One piece of geometry for a build: a primitive of `size` (box size; sphere/capsule: x = diameter,
// capsule y = height) or a mesh, placed by `transform` (world). `area` is the navigation area (0..31).
struct NavMeshBuildSource {
  enum class Shape { Box, Sphere, Capsule, Mesh };
  Shape shape = Shape::Box;
  glm::mat4 transform{1.0f};
  glm::vec3 size{1.0f};
  std::shared_ptr<const Mesh> sourceObject;
  int area = 0;
};

// Built navigation data (a polygon mesh for walking), shared by the instances that add it.
class NavMeshData {
 public:
  NavMeshData();
  ~NavMeshData();
  // World bounds of the built walkable surface (empty when nothing was walkable).
  Bounds sourceBounds;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int polygonCount() const;
  // Whole build result, swapped in by an update.
  struct Blob;
  std::shared_ptr<const Blob> blob;
};

// Handle of data added to the navigation system; invalid once removed.
struct NavMeshDataInstance {
  int id = 0;
  bool valid() const;
  void Remove();
};

struct NavMeshHit {
  glm::vec3 position{0.0f};
  float distance = 0.0f;
  int mask = 0;
  bool hit = false;
};

// A running background update; `completed` is raised on the main thread (in the frame's update phase)
// once the new data has replaced the old.
class NavMeshBuildOperation {
 public:
  NavMeshBuildOperation() = default;
  bool isDone() const { return _done.load(); }
  float progress() const { return isDone() ? 1.0f : 0.5f; }
  Event<> completed;

 private:
  friend class NavMeshSystem;
  std::atomic<bool> _done{false};
};

// Building navigation data from colliders.
class NavMeshBuilder {
 public:
  // Sources from the active, enabled, non-trigger colliders of the loaded scenes whose node layer is in
  // includedLayerMask and whose bounds meet `bounds`, with the given area.
  static void CollectSources(const Bounds& bounds, int includedLayerMask, int defaultArea,
                             std::vector<NavMeshBuildSource>& results);
  // Builds data from sources within bounds (world space; the data is placed at position/rotation).
  // Returns data without polygons (logged) when nothing is walkable; never null.
  static std::shared_ptr<NavMeshData> BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                       const std::vector<NavMeshBuildSource>& sources,
                                                       const Bounds& localBounds, const glm::vec3& position,
                                                       const glm::quat& rotation);
  // Rebuilds `data` on a worker thread; the result replaces the data's contents on the main thread (on
  // the virtual clock always in the first frame's update phase after the call, so runs repeat exactly).
  static std::shared_ptr<NavMeshBuildOperation> UpdateNavMeshDataAsync(std::shared_ptr<NavMeshData> data,
                                                                       const NavMeshBuildSettings& settings,
                                                                       std::vector<NavMeshBuildSource> sources,
                                                                       const Bounds& localBounds);
};

// The navigation system of the current engine: added data and queries.
class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  static NavMeshDataInstance AddNavMeshData(std::shared_ptr<NavMeshData> data);
  static void RemoveNavMeshData(NavMeshDataInstance& instance);
  // The nearest point of the added navigation meshes within maxDistance of `sourcePosition` on polygons
  // of the areas in areaMask; false (hit.hit false) when there is none.
  static bool SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  static NavMeshBuildSettings GetSettingsByIndex(int index);
  static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
};

}  // namespace engine
