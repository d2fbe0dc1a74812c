#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along a local axis (`direction` 0 x, 1 y, 2 z) of total `height` (caps included; never less
// than twice the radius) around `center`. Template fields: Collider's, Radius, Height, Direction.
class CapsuleCollider final : public Collider {
 public:
  float radius() const { return _radius; }
  void SetRadius(float value);
  float height() const { return _height; }
  void SetHeight(float value);
  int direction() const { return _direction; }
  void SetDirection(int axis);
  ColliderShape Shape() const override;

  template <class V>
  void Visit(V& v) {
    Collider::Visit(v);
    v("Radius", _radius);
    v("Height", _height);
    v("Direction", _direction);
  }

 private:
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace engine
