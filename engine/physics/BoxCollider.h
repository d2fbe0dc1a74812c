#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` (node-local, scaled by the node) around `center`. Template fields: Collider's, Size.
class BoxCollider final : public Collider {
 public:
  const glm::vec3& size() const { return _size; }
  void SetSize(const glm::vec3& value);
  ColliderShape Shape() const override;

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v("Size", _size);
  }

 private:
  glm::vec3 _size{1.0f};
};

}  // namespace engine
