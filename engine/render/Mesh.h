#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/Bounds.h"

namespace engine {

// Up to four bone influences of one vertex.
struct BoneWeight {
  glm::ivec4 bones{0};
  glm::vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// Triangle mesh in local space: positions, normals, texture coordinates, optional vertex colours and
// bone weights (skinned meshes, with one bind pose per bone). Meshes are made in code (the primitives
// below) or loaded; after changing the arrays call RecalculateBounds() and MarkChanged() so that renderers
// see the new bounds and the GPU copy is refreshed.
class Mesh final : public Asset {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv;
  std::vector<glm::vec4> colors;     // empty: white
  std::vector<uint32_t> indices;     // triangles
  std::vector<BoneWeight> boneWeights;
  std::vector<glm::mat4> bindposes;  // inverse bind matrices, one per bone

  const Bounds& bounds() const { return _bounds; }
  void RecalculateBounds();
  // Smooth normals from the triangles (area-weighted).
  void RecalculateNormals();
  void MarkChanged() { ++_version; }
  uint64_t version() const { return _version; }

  // Built-in shapes by name, shared: "Cube" (1 m edges), "Sphere" (0.5 m radius), "Capsule" (2 m tall,
  // 0.5 m radius, along y), "Cylinder" (2 m tall, 0.5 m radius), "Plane" (10 × 10 m in xz, facing +y),
  // "Quad" (1 × 1 m in xy, facing -z, toward the default camera), "Cone" (1 m tall along y, 0.5 m
  // radius). Null for other names.
  static std::shared_ptr<Mesh> Primitive(const std::string& name);
  // A primitive name or a resource path of a mesh asset; null (logged) when neither.
  static std::shared_ptr<Mesh> Find(const std::string& nameOrPath);

  // Shape builders (parameters in metres).
  static std::shared_ptr<Mesh> MakeBox(const glm::vec3& size);
  static std::shared_ptr<Mesh> MakeSphere(float radius, int slices = 32, int stacks = 20);
  static std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int slices = 24, int stacks = 12);
  static std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int slices = 40);
  static std::shared_ptr<Mesh> MakeCone(float radius, float height, int slices = 32);
  static std::shared_ptr<Mesh> MakePlane(float width, float depth);
  static std::shared_ptr<Mesh> MakeQuad(float width, float height);

 private:
  Bounds _bounds;
  uint64_t _version = 1;
};

}  // namespace engine
