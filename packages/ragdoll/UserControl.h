#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace ragdoll {

// The movement command of a figure, read every physics step by the ThirdPersonCharacter on the same node.
// `move` is a world-space direction whose length is the speed fraction (1 run, 0.5 walk); the zero vector
// means stand. `lookPos` is the world point the figure turns to face.
struct ControlState {
  glm::vec3 move{0.0f};
  glm::vec3 lookPos{0.0f};
  bool crouch = false;
  bool jump = false;
  int actionIndex = 0;  // 0 none, 1 attack
};

// Base of the components that steer a figure (the game's walking AI derives from it). It only holds the
// command; subclasses write `state` in their Update. While disabled the last command stays in effect.
// Template fields: walkByDefault, canCrouch, canJump.
class UserControl : public engine::Behaviour {
 public:
  bool walkByDefault = false;  // walk (speed 0.5) instead of run (speed 1)
  bool canCrouch = true;
  bool canJump = true;
  ControlState state;

  template <class V>
  void Visit(V& v) {
    v("walkByDefault", walkByDefault);
    v("canCrouch", canCrouch);
    v("canJump", canJump);
  }
};

}  // namespace ragdoll
