/*
 * Polls both axes in Update and raises both events unconditionally, so listeners also hear a zero
 * when an axis rests.
 */
#include "game/core/PlayerInput.h"

#include "engine/input/Input.h"

namespace ru::tovrik::game {

void PlayerInput::Update() {
  auto& input = engine::Input::Current();
  onHorizontalInputAxis.Raise(input.GetAxis(horizontalAxis));
  onVerticalInputAxis.Raise(input.GetAxis(verticalAxis));
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::PlayerInput, "PlayerInput");
