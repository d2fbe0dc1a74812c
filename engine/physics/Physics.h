#pragma once
#include <limits>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/ProjectLayers.h"
#include "engine/render/Bounds.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class Node;

// Whether a query reports trigger colliders: as Physics::queriesHitTriggers says, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// One hit of a ray or shape cast. Safe to keep in a reused buffer: `collider` reads as null once the
// collider is destroyed.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Ref<Collider> collider;

  Rigidbody* rigidbody() const;  // the collider's rigidbody, or null
  Node* node() const;            // the collider's node, or null
  Node* transform() const { return node(); }
};

// Queries and global settings of the current engine's physics world. Queries see the scene as it is
// now: moved nodes and new colliders are synchronised first. Inside contact callbacks queries work too.
class Physics {
 public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr int IgnoreRaycastLayer = 1 << ProjectLayers::IGNORE_RAYCAST;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = -1;

  // The nearest hit of the ray within maxDistance against colliders on the mask's layers.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit of the ray (one per collider), in no particular order.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Hits of the ray written into `results` (at most its size), in no particular order; returns how many.
  // When more colliders are hit than fit, which ones are returned is unspecified.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Infinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction, std::span<RaycastHit> results,
                             float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The nearest hit of a sphere of `radius` swept along the ray.
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders on the mask's layers that touch or lie inside the sphere (each once).
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int OverlapSphereNonAlloc(const glm::vec3& center, float radius, std::span<Collider*> results,
                                   int layerMask = AllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const glm::vec3& center, float radius, int layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Stops (or restores) contacts between two colliders; lasts while both exist.
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(Collider* a, Collider* b);
  // Changes the layer collision matrix (both directions).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
  // Whether queries with UseGlobal report triggers (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool value);
  // Brings queries up to date with moved nodes and changed colliders now (queries do this themselves);
  // the simulation takes them at its next step, so a query never changes how a scene plays out.
  static void SyncTransforms();
};

}  // namespace engine
