#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// A polyline drawn as a flat ribbon that faces the camera: `width` metres wide (from startWidth to
// endWidth along the line), coloured from startColor to endColor (times the material colour), closed
// when `loop` is set. Points are world positions, or local to the node when useWorldSpace is false.
class LineRenderer final : public Renderer {
 public:
  std::vector<glm::vec3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f};

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v("positions", positions);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
  }

  int positionCount() const { return int(positions.size()); }
  // Resizes the point list (new points at the origin).
  void SetPositionCount(int count);
  // Out-of-range indices are ignored (and read as the origin).
  void SetPosition(int index, const glm::vec3& p);
  glm::vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<glm::vec3>& points) { positions = points; }
  void SetWidth(float width) { startWidth = endWidth = width; }
  void SetColor(const glm::vec4& color) { startColor = endColor = color; }
  // The points in world space.
  std::vector<glm::vec3> WorldPositions() const;
  Bounds bounds() const override;
};

}  // namespace engine
