// Built-in shapes: sizes as documented and triangles wound consistently (outside faces counter-clockwise
// in the mesh's own coordinates), which back-face culling relies on.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Primitives are looked up by name and compared with a table of sizes, then every triangle is
// checked against its vertex normals. A second test edits vertices directly and checks that the
// bounds and version follow.
struct ShapeCase {
  const char* name;
  glm::vec3 size;
};

TEST(Mesh, PrimitivesHaveTheirSizesAndOutwardWinding) {
  for (ShapeCase c : {ShapeCase{"Cube", {1, 1, 1}}, ShapeCase{"Sphere", {1, 1, 1}}, ShapeCase{"Capsule", {1, 2, 1}},
                      ShapeCase{"Cylinder", {1, 2, 1}}, ShapeCase{"Plane", {10, 0, 10}}, ShapeCase{"Quad", {1, 1, 0}},
                      ShapeCase{"Cone", {1, 1, 1}}}) {
    auto mesh = Mesh::Primitive(c.name);
    ASSERT_TRUE(mesh) << c.name;
    glm::vec3 size = mesh->bounds().size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 0.02f) << c.name << " axis " << i;
    EXPECT_NEAR(glm::length(mesh->bounds().center), 0.0f, 1e-4f) << c.name;
    int wrong = 0;
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
      uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], d = mesh->indices[t + 2];
      // For corners (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1). Normals on that side
      // give a positive dot product; swapping two corners turns it negative.
      glm::vec3 face = glm::cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[d] - mesh->vertices[a]);
      // A triangle without area has a cross product of about zero and would count as wrong below.
      if (glm::length(face) < 1e-9f) continue;  // degenerate (pole) triangles
      glm::vec3 normal = mesh->normals[a] + mesh->normals[b] + mesh->normals[d];
      if (glm::dot(face, normal) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
  EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
  EXPECT_EQ(Mesh::Primitive("Cube"), Mesh::Primitive("Cube"));  // shared
}

TEST(Mesh, BoundsFollowChangedVertices) {
  auto mesh = Mesh::MakeBox({2, 4, 6});
  EXPECT_NEAR(mesh->bounds().max().y, 2.0f, 1e-5f);
  for (auto& v : mesh->vertices) v *= 2.0f;
  uint64_t before = mesh->version();
  mesh->RecalculateBounds();
  mesh->MarkChanged();
  // Depth 6 doubled is 12, so half of it lies on each side of the centre.
  EXPECT_NEAR(mesh->bounds().max().z, 6.0f, 1e-5f);
  EXPECT_GT(mesh->version(), before);
}

}  // namespace
}  // namespace engine
