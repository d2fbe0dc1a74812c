#pragma once
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SpringJoint;
class Camera;
}  // namespace engine

namespace ru::tovrik::game {

// Lets the pointer drag dynamic bodies: pressing on one hooks it to a spring under the pointer, moving the
// pointer pulls it along at the distance it was grabbed, releasing lets it go. The grabbed body gets
// `drag`/`angularDrag` while held (its own values come back afterwards).
class DragRigidbody : public engine::Behaviour {
 public:
  float maxDistance = 100.0f;
  float spring = 50.0f;
  float damper = 5.0f;
  float drag = 10.0f;
  float angularDrag = 5.0f;
  float distance = 0.2f;
  bool attachToCenterOfMass = false;

  engine::SpringJoint* springJoint() const { return _springJoint.Get(); }

  template <class V>
  void Visit(V& v) {
    v("maxDistance", maxDistance);
    v("spring", spring);
    v("damper", damper);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("distance", distance);
    v("attachToCenterOfMass", attachToCenterOfMass);
  }
  void Update() override;

 private:
  engine::Camera* FindCamera() const;
  engine::Routine DragObject(float hitDistance);
  engine::Ref<engine::SpringJoint> _springJoint;
};

}  // namespace ru::tovrik::game
