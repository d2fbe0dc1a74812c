/*
 * Plays one configured tween on each activation. Awake records the target's local pose, which
 * OnEnable can restore before it builds a new tween from the settings; _tween keeps the running
 * one so that the next OnEnable or OnDisable can stop it.
 */
#include "game/core/utils/TweenOnEnable.h"

#include "engine/core/Node.h"

namespace ru::tovrik::game {

engine::Node* TweenOnEnable::TargetNode() const { return Target ? Target.Get() : node(); }

void TweenOnEnable::Awake() {
  engine::Node* target = TargetNode();
  _basePosition = target->localPosition();
  _baseRotation = target->localRotation();
  _baseScale = target->localScale();
}

void TweenOnEnable::OnEnable() {
  engine::Node* target = TargetNode();
  // The old tween is stopped before the pose is reset, otherwise it could go on writing to the
  // same target.
  if (_tween) _tween->Kill(false);
  if (ResetOnEnable) {
    target->SetLocalPosition(_basePosition);
    target->SetLocalRotation(_baseRotation);
    target->SetLocalScale(_baseScale);
  }
  switch (Kind) {
    case TweenKind::LocalMove: _tween = engine::Tween::DoLocalMove(target, Value, Duration); break;
    case TweenKind::LocalRotate:
      _tween = engine::Tween::DoLocalRotate(target, Value, Duration, engine::RotateMode::Fast);
      break;
    case TweenKind::Scale: _tween = engine::Tween::DoScale(target, Value, Duration); break;
  }
  _tween->SetRelative(Relative)->SetEase(Ease)->SetLoops(Loops, LoopType);
  if (DeactivateOnComplete) {
    // The callback holds a checked reference instead of this, so it does nothing if the object is
    // destroyed first. It deactivates the component's own object, even when Target is another one.
    engine::Ref<engine::Node> self(node());
    _tween->OnComplete([self] {
      if (self) self->SetActive(false);
    });
  }
}

void TweenOnEnable::OnDisable() {
  // A step that was cut short by deactivation keeps where it got to; feedback restarts from its base.
  if (_tween && ResetOnEnable) _tween->Kill(false);
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::TweenOnEnable, "TweenOnEnable");
