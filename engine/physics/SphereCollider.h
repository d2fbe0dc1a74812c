#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere of `radius` around `center`; scaled by the largest axis of the node's scale.
// Template fields: Collider's, Radius.
class SphereCollider final : public Collider {
 public:
  float radius() const { return _radius; }
  void SetRadius(float value);
  ColliderShape Shape() const override;

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v("Radius", _radius);
  }

 private:
  float _radius = 0.5f;
};

}  // namespace engine
