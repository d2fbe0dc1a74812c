/*
 * Keeps an axis-aligned box as centre and half size and derives its corners and full size on
 * demand. Growing goes the other way: new corners are built and FromMinMax turns them back into
 * centre and half size. A default box is the single point at the origin, so growing one keeps the
 * origin inside.
 */
#pragma once
#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box by centre and half size.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};

  Bounds() = default;
  // Takes the full size: a size of 4 is stored as extents of 2.
  Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}
  static Bounds FromMinMax(const glm::vec3& mn, const glm::vec3& mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  // Grows to hold a point / another box.
  void Encapsulate(const glm::vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
  // The amount is added to the full size, half on each side: Expand(2) makes a box 4 wide 6 wide.
  void Expand(float amount) { extents += glm::vec3(amount * 0.5f); }
  bool Contains(const glm::vec3& p) const {
    return glm::all(glm::greaterThanEqual(p, min())) && glm::all(glm::lessThanEqual(p, max()));
  }
  // The comparisons are inclusive, so boxes that only touch count as intersecting.
  bool Intersects(const Bounds& b) const {
    return glm::all(glm::lessThanEqual(min(), b.max())) && glm::all(glm::greaterThanEqual(max(), b.min()));
  }
  // The box around this one after a transform (the eight corners transformed).
  Bounds Transformed(const glm::mat4& m) const {
    // Starts inside out, so the first corner sets both ends.
    glm::vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the signs: i = 5 (binary 101) is the corner +x, -y, +z.
      glm::vec3 corner = center + extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
      mn = glm::min(mn, p);
      mx = glm::max(mx, p);
    }
    return FromMinMax(mn, mx);
  }
};

}  // namespace engine
