#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::core::Utils {

// A marker that sits on its owner and points at its target: every physics step, and at once when either
// is set, it moves to the owner's position (when there is an owner) and then looks at the target (when
// there is one).
class OffscreenIndicator final : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}

  engine::Node* Owner() const { return _owner.Get(); }
  void SetOwner(engine::Node* owner);
  engine::Node* Target() const { return _target.Get(); }
  void SetTarget(engine::Node* target);

  void FixedUpdate() override { Follow(); }

 private:
  void Follow();
  engine::Ref<engine::Node> _owner;
  engine::Ref<engine::Node> _target;
};

}  // namespace ru::tovrik::core::Utils
