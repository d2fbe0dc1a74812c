/*
 * Starts one relative swing per call and then decides the direction of the next one from where
 * this swing should end.
 */
#include "game/core/RotatedPlatform.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/core/utils/LevelSound.h"
#include "game/core/utils/MathUtils.h"

namespace ru::tovrik::game {

// Lets angles just below zero compare correctly with the limits: 350 becomes -10, while 270 stays
// 270.
float RotatedPlatform::InspectorRotation(float angle) { return angle > 270.0f ? angle - 360.0f : angle; }

void RotatedPlatform::Move() {
  if (!Container) {
    engine::Log::Warning("RotatedPlatform on \"" + node()->name + "\" has no Container");
    return;
  }
  float current = Container->eulerAngles().z;
  if (current < 0.0f) current += 360.0f;  // Euler angles read in 0..360 like the limits are authored
  engine::Tween::DoRotate(Container.Get(), glm::vec3(0.0f, 0.0f, Delta), 0.5f, RotateMode)
      ->SetRelative()
      ->SetEase(engine::Ease::OutBounce);
  PlaySoundAt(SoundType::MechanismStart, Container->position());
  if (MinPosition == MaxPosition) return;
  // Delta changes sign only after the tween got its angle, so the reversal counts from the next
  // tap. With limits 0 and 90 and Delta 45, a tap at 45 expects 90, which is the upper limit, so
  // the following tap turns by -45.
  float expected = InspectorRotation(current) + Delta;
  if (MathUtils::DeltaAngle(expected, MaxPosition) < 1.0f || expected > MaxPosition ||
      MathUtils::DeltaAngle(MinPosition, expected) < 1.0f || expected < MinPosition)
    Delta = -Delta;
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::RotatedPlatform, "RotatedPlatform");
