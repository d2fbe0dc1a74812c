#pragma once
#include <glm/glm.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// Feedback and step animation for level objects: every time its object becomes active it tweens Target
// (its own object when unset) by or to Value, and can deactivate its own object when done, so the next
// activation plays again. A platform step is a relative move that deactivates itself; a button press is a
// Yoyo move of the cap that resets to the rest pose on every restart.
class TweenOnEnable : public engine::Behaviour {
 public:
  enum class TweenKind { LocalMove = 0, LocalRotate = 1, Scale = 2 };

  engine::Ref<engine::Node> Target;
  TweenKind Kind = TweenKind::LocalMove;
  glm::vec3 Value{0.0f};
  float Duration = 0.5f;
  engine::Ease Ease = engine::Ease::InOutQuad;
  bool Relative = true;
  int Loops = 1;
  engine::LoopType LoopType = engine::LoopType::Restart;
  bool ResetOnEnable = false;         // start every play from the pose the target had when created
  bool DeactivateOnComplete = false;  // deactivate this object when the tween ends

  template <class V>
  void Visit(V& v) {
    v("Target", Target);
    v("Kind", Kind);
    v("Value", Value);
    v("Duration", Duration);
    v("Ease", Ease);
    v("Relative", Relative);
    v("Loops", Loops);
    v("LoopType", LoopType);
    v("ResetOnEnable", ResetOnEnable);
    v("DeactivateOnComplete", DeactivateOnComplete);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Node* TargetNode() const;
  engine::TweenHandle _tween;
  glm::vec3 _basePosition{0.0f};
  glm::quat _baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _baseScale{1.0f};
};

}  // namespace ru::tovrik::game
