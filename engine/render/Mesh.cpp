/*
 * Builds triangle meshes in code and hands out shared built-in shapes by name. The shape functions
 * append vertices and indices through a local Builder and end with its Done(), which settles the
 * winding from the vertex normals and computes the bounds, so every vertex needs its normal before
 * that call. Find tries the built-in names through Primitive first and then the current engine's
 * resources. Primitive returns the same mesh object to each caller within an engine, so a change
 * made through one pointer shows for the others.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"

namespace engine {

// Grows a box from the first vertex, which is why the empty case has to leave first; an empty mesh
// gets default Bounds.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    _bounds = Bounds();
    return;
  }
  glm::vec3 mn = vertices[0], mx = vertices[0];
  for (auto& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  _bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0f));
  // Testing i + 2 < size() skips an incomplete last triangle, and unlike size() - 2 it cannot wrap
  // around when there are no indices.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle with an index past the vertices is skipped, so bad index data costs a face
    // instead of an out-of-range read.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The cross product is left unnormalised on purpose: its length is twice the triangle's area,
    // so the sums below give larger triangles more say.
    glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // A vertex that no triangle uses, or whose face normals cancel out, has a zero sum; normalising
  // that would give NaN, so it gets +y.
  for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

namespace {
struct Builder {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
    mesh->vertices.push_back(p);
    mesh->normals.push_back(n);
    mesh->uv.push_back(t);
    return uint32_t(mesh->vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh->indices.insert(mesh->indices.end(), {a, b, c}); }
  // The corners must follow the outline of the quad, in either direction, because it is split
  // along the diagonal from a to c.
  void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Winds every triangle counter-clockwise seen from the side its normals point to (back-face culling
  // relies on it), whatever order the shape code listed the corners in.
  std::shared_ptr<Mesh> Done() {
    auto& v = mesh->vertices;
    auto& n = mesh->normals;
    auto& idx = mesh->indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      glm::vec3 face = glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
      // Swapping two corners reverses the winding. For the +x face of a box the first face vector
      // points to +x like its normals, so the dot product is positive and the order stays; a
      // triangle without area gives 0 and is left alone too.
      if (glm::dot(face, n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]]) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
    mesh->RecalculateBounds();
    return mesh;
  }
};

// Latitude-longitude rows around the y axis; rows above the equator are lifted by `lift`, rows below
// lowered by it (0: a sphere; > 0: a capsule with a cylinder of 2 × lift between the caps).
std::shared_ptr<Mesh> RoundShape(float radius, float lift, int slices, int stacks) {
  Builder b;
  // At least two steps per half keep a very low stack count from flattening the shape. 20 stacks
  // give half = 10 and 22 rows.
  int half = std::max(2, stacks / 2);
  std::vector<float> rowAngles;  // polar angle from +y
  for (int i = 0; i <= half; ++i) rowAngles.push_back(glm::half_pi<float>() * i / half);
  // Starts at the equator again, so that angle is listed twice. The two equal rows are moved apart
  // by the lift, and the band between them becomes the capsule's straight wall; with lift 0 that
  // band has no height.
  for (int i = 0; i <= half; ++i) rowAngles.push_back(glm::half_pi<float>() + glm::half_pi<float>() * i / half);
  float total = 2 * (radius + lift);
  // One vertex more than there are slices: the last column lies on the first but carries u = 1, so
  // the texture does not run backwards across the seam.
  int rowLength = slices + 1;
  for (size_t r = 0; r < rowAngles.size(); ++r) {
    float theta = rowAngles[r];
    float offset = r <= size_t(half) ? lift : -lift;
    for (int s = 0; s <= slices; ++s) {
      float phi = glm::two_pi<float>() * s / slices;
      glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      glm::vec3 p = n * radius + glm::vec3(0, offset, 0);
      // v follows the height rather than the angle. With radius 0.5 and lift 0.5, total is 2 and y
      // from -1 to 1 maps to 0 to 1; a shape without height takes 0.5.
      b.Vertex(p, n, {float(s) / slices, total > 0 ? (p.y + radius + lift) / total : 0.5f});
    }
  }
  for (size_t r = 0; r + 1 < rowAngles.size(); ++r)
    for (int s = 0; s < slices; ++s) {
      // a and c are the same column in neighbouring rows, c being the one nearer -y.
      uint32_t a = uint32_t(r * rowLength + s), c = uint32_t((r + 1) * rowLength + s);
      b.QuadIdx(a, a + 1, c + 1, c);
    }
  return b.Done();
}
}  // namespace

std::shared_ptr<Mesh> Mesh::MakeBox(const glm::vec3& size) {
  Builder b;
  glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (auto& n : normals) {
    // u must not be parallel to n, or the cross product below would be zero and the face would
    // collapse.
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);
    // Each face gets four vertices of its own, 24 in all, because a shared corner could hold only
    // one normal and the edges would look rounded.
    uint32_t first = uint32_t(b.mesh->vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The corner is found on a cube from -1 to 1 and then scaled per axis: for size (2, 4, 6),
    // corner (1, -1, -1) becomes (1, -2, -3).
    for (auto& c : corners) b.Vertex((n + u * c.x + v * c.y) * h, n, (c + 1.0f) * 0.5f);
    b.QuadIdx(first, first + 1, first + 2, first + 3);
  }
  return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakeSphere(float radius, int slices, int stacks) {
  return RoundShape(radius, 0.0f, slices, stacks);
}

std::shared_ptr<Mesh> Mesh::MakeCapsule(float radius, float height, int slices, int stacks) {
  // height includes both caps: radius 0.5 and height 2 leave a lift of 0.5. A height below twice
  // the radius gives a plain sphere.
  return RoundShape(radius, std::max(0.0f, height * 0.5f - radius), slices, stacks);
}

std::shared_ptr<Mesh> Mesh::MakeCylinder(float radius, float height, int slices) {
  Builder b;
  float h = height * 0.5f;
  for (int s = 0; s <= slices; ++s) {
    float phi = glm::two_pi<float>() * s / slices;
    glm::vec3 n(std::cos(phi), 0, std::sin(phi));
    b.Vertex(n * radius + glm::vec3(0, -h, 0), n, {float(s) / slices, 0});
    b.Vertex(n * radius + glm::vec3(0, h, 0), n, {float(s) / slices, 1});
  }
  // Side vertices come in pairs, bottom at 2s and top at 2s + 1, so the quad joins pair s with
  // pair s + 1.
  for (int s = 0; s < slices; ++s) b.QuadIdx(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? h : -h;
    glm::vec3 n(0, cap ? 1 : -1, 0);
    // The caps repeat the rim positions because their normals point along y while those of the
    // side point outward.
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= slices; ++s) {
      float phi = glm::two_pi<float>() * s / slices;
      b.Vertex({std::cos(phi) * radius, y, std::sin(phi) * radius}, n,
               {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int s = 0; s < slices; ++s) b.Tri(centre, centre + 1 + s, centre + 2 + s);
  }
  return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakeCone(float radius, float height, int slices) {
  Builder b;
  // The slant drops by height while it moves out by radius, so (1, radius / height) is
  // perpendicular to it. The height must not be 0.
  float slope = radius / height;
  for (int s = 0; s < slices; ++s) {
    float phi0 = glm::two_pi<float>() * s / slices, phi1 = glm::two_pi<float>() * (s + 1) / slices;
    float mid = (phi0 + phi1) * 0.5f;
    auto normalAt = [&](float phi) { return glm::normalize(glm::vec3(std::cos(phi), slope, std::sin(phi))); };
    // Each slice has its own tip vertex with the normal of its middle angle, as one shared tip
    // could not face every side.
    uint32_t tip = b.Vertex({0, height * 0.5f, 0}, normalAt(mid), {0.5f, 1});
    uint32_t a = b.Vertex({std::cos(phi0) * radius, -height * 0.5f, std::sin(phi0) * radius}, normalAt(phi0), {float(s) / slices, 0});
    uint32_t c = b.Vertex({std::cos(phi1) * radius, -height * 0.5f, std::sin(phi1) * radius}, normalAt(phi1), {float(s + 1) / slices, 0});
    b.Tri(tip, a, c);
  }
  uint32_t centre = b.Vertex({0, -height * 0.5f, 0}, {0, -1, 0}, {0.5f, 0.5f});
  for (int s = 0; s <= slices; ++s) {
    float phi = glm::two_pi<float>() * s / slices;
    b.Vertex({std::cos(phi) * radius, -height * 0.5f, std::sin(phi) * radius}, {0, -1, 0},
             {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
  }
  for (int s = 0; s < slices; ++s) b.Tri(centre, centre + 1 + s, centre + 2 + s);
  return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakePlane(float width, float depth) {
  Builder b;
  const int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Vertex({(float(x) / cells - 0.5f) * width, 0, (float(z) / cells - 0.5f) * depth}, {0, 1, 0},
               {float(x) / cells, float(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Rows are 11 vertices long: cell x = 3, z = 2 has a = 25, with 36 and 37 in the next row
      // and 26 beside it.
      uint32_t a = z * (cells + 1) + x;
      b.QuadIdx(a, a + cells + 1, a + cells + 2, a + 1);
    }
  return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakeQuad(float width, float height) {
  Builder b;
  glm::vec3 n(0, 0, -1);
  b.Vertex({-width * 0.5f, -height * 0.5f, 0}, n, {0, 0});
  b.Vertex({-width * 0.5f, height * 0.5f, 0}, n, {0, 1});
  b.Vertex({width * 0.5f, height * 0.5f, 0}, n, {1, 1});
  b.Vertex({width * 0.5f, -height * 0.5f, 0}, n, {1, 0});
  b.QuadIdx(0, 1, 2, 3);
  return b.Done();
}

namespace {
struct PrimitiveCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Mesh>> meshes;
};
}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
  // One set per engine: a mesh changed or uploaded under one engine is not handed to the next.
  static EngineLocal<PrimitiveCache> primitives;
  // The names bind to the members in their declared order, mutex first.
  auto& [mutex, cache] = primitives.Get();
  // Held while the mesh is built as well, so two threads asking for a new name get one mesh, not
  // two.
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::shared_ptr<Mesh> mesh;
  if (name == "Cube") mesh = MakeBox(glm::vec3(1.0f));
  else if (name == "Sphere") mesh = MakeSphere(0.5f);
  else if (name == "Capsule") mesh = MakeCapsule(0.5f, 2.0f);
  else if (name == "Cylinder") mesh = MakeCylinder(0.5f, 2.0f);
  else if (name == "Plane") mesh = MakePlane(10.0f, 10.0f);
  else if (name == "Quad") mesh = MakeQuad(1.0f, 1.0f);
  else if (name == "Cone") mesh = MakeCone(0.5f, 1.0f);
  else return nullptr;
  mesh->path = name;
  cache[name] = mesh;
  return mesh;
}

// Built-in names win over an asset with the same path. An empty name returns null without a
// warning, while a failed lookup, or having no current engine, is logged.
std::shared_ptr<Mesh> Mesh::Find(const std::string& nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  if (auto primitive = Primitive(nameOrPath)) return primitive;
  Engine* engine = Engine::TryCurrent();
  auto mesh = engine ? engine->resources().Load<Mesh>(nameOrPath) : nullptr;
  if (!mesh) Log::Warning("Mesh: no primitive or mesh asset named \"" + nameOrPath + "\"");
  return mesh;
}

}  // namespace engine
