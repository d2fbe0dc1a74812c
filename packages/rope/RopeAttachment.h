#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Joint;
}  // namespace engine

namespace rope {

class Rope;

// Pins one end of a rope to an object: a ball joint between the rope's first (AtEnd false) or last link
// and the Target's Rigidbody, or the Target's position in the world when it has none (a kinematic anchor
// that follows the Target node). The pin holds while this component is enabled and its node is active;
// disabling it (or its node) lets the rope and whatever it holds fall.
// Template fields: Rope (component path of the Rope), Target (node path), AtEnd.
class RopeAttachment : public engine::Behaviour {
 public:
  engine::Ref<rope::Rope> SourceRope;
  engine::Ref<engine::Node> Target;
  bool AtEnd = false;

  bool attached() const { return static_cast<bool>(_joint); }

  template <class V>
  void Visit(V& v) {
    v("Rope", SourceRope);
    v("Target", Target);
    v("AtEnd", AtEnd);
  }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Attach();
  void Detach();
  engine::Ref<engine::Joint> _joint;
  engine::Ref<engine::Node> _anchor;  // kinematic anchor node when the target has no Rigidbody
};

}  // namespace rope
