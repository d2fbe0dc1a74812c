/*
 * Forwards the static query and settings calls to the PhysicsWorld service of the current engine,
 * and answers layer name lookups from the engine's project settings. The vector, span and yes/no
 * forms of a query share one world call and differ in the result limit they pass and in where the
 * hits end up. The span forms gather into a per-thread buffer first and then copy, so repeated
 * queries can reuse its capacity.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Looked up on each call rather than cached, so a query goes to whichever engine is current at
// that time.
PhysicsWorld& World() { return Engine::Current().Service<PhysicsWorld>(); }
}  // namespace

// These accessors read through the collider reference, so a hit or collision without a collider
// gives null instead of failing.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Node* RaycastHit::node() const { return collider ? collider->node() : nullptr; }
Node* Collision::node() const { return collider ? collider->node() : nullptr; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return World().Raycast(Ray(origin, direction), maxDistance, layerMask, triggers, nullptr);
}
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  return World().Raycast(Ray(origin, direction), maxDistance, layerMask, triggers, &hit);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return World().Raycast(ray, maxDistance, layerMask, triggers, &hit);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  // The largest size_t serves as the limit, which in effect means no limit.
  World().RaycastAll(ray, maxDistance, layerMask, triggers, out, size_t(-1));
  return out;
}
std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  return RaycastAll(Ray(origin, direction), maxDistance, layerMask, triggers);
}
namespace {
// The non-allocating queries gather into buffers kept from call to call (the engine runs on one thread).
std::vector<RaycastHit>& HitScratch() {
  // The next query on this thread gets the same vector, so results must be copied out before
  // another one runs.
  thread_local std::vector<RaycastHit> hits;
  return hits;
}
std::vector<Collider*>& ColliderScratch() {
  thread_local std::vector<Collider*> colliders;
  return colliders;
}
}  // namespace

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
  std::vector<RaycastHit>& out = HitScratch();
  // The span's size goes in as the limit, and the copy loop relies on the returned count staying
  // within it. An empty span therefore asks for no hits.
  int n = World().RaycastAll(ray, maxDistance, layerMask, triggers, out, results.size());
  for (int i = 0; i < n; ++i) results[size_t(i)] = out[size_t(i)];
  return n;
}
int Physics::RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return RaycastNonAlloc(Ray(origin, direction), results, maxDistance, layerMask, triggers);
}
bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return World().SphereCast(Ray(origin, direction), radius, maxDistance, layerMask, triggers, &hit);
}
std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  World().OverlapSphere(center, radius, layerMask, triggers, out, size_t(-1));
  return out;
}
int Physics::OverlapSphereNonAlloc(const glm::vec3& center, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
  std::vector<Collider*>& out = ColliderScratch();
  int n = World().OverlapSphere(center, radius, layerMask, triggers, out, results.size());
  for (int i = 0; i < n; ++i) results[size_t(i)] = out[size_t(i)];
  return n;
}
bool Physics::CheckSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  std::vector<Collider*>& out = ColliderScratch();
  // One overlapping collider settles the answer, so the limit is 1 and the search need not gather
  // more.
  return World().OverlapSphere(center, radius, layerMask, triggers, out, 1) > 0;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { World().IgnoreCollision(a, b, ignore); }
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) { return World().IsIgnoring(a, b); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // The world stores which layers do collide, hence the negation: ignoring a pair means switching
  // its collision off.
  World().SetLayerCollision(layer1, layer2, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  // A clear bit means ignored. If layer1's mask has bit 3 clear, shifting it right by 3 leaves 0
  // in the lowest bit and the call returns true for layer2 = 3. Numbers outside 0 to 31 were
  // answered with false above, since shifting by them is not valid.
  return ((World().LayerCollisionMask(layer1) >> layer2) & 1u) == 0;
}
glm::vec3 Physics::gravity() { return World().gravity(); }
void Physics::SetGravity(const glm::vec3& g) { World().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { World().queriesHitTriggers = value; }
void Physics::SyncTransforms() { World().SyncTransforms(); }

int LayerMask::NameToLayer(const std::string& name) {
  // LayerToName gives an empty string for a layer without a name, so an empty name cannot identify
  // a layer and is rejected before the lookup.
  if (name.empty()) return -1;
  return Engine::Current().settings().LayerIndex(name);
}
std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return "";
  return Engine::Current().settings().layers[size_t(layer)];
}
// Names on layers 0 and 3 give 1 | 8 = 9. Repeating a name changes nothing, and an empty list
// gives 0, a mask that contains no layer.
int LayerMask::GetMask(std::initializer_list<std::string> names) {
  int mask = 0;
  for (const auto& n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}

}  // namespace engine
