#pragma once

namespace engine {

// The physics layer numbers of the project, defined once for every layer of the code (the game reads them
// as k::Layers); assets/ProjectSettings.json names them and holds their collision matrix.
struct ProjectLayers {
  static constexpr int DEFAULT = 0;
  static constexpr int TRANSPARENT_FX = 1;
  static constexpr int IGNORE_RAYCAST = 2;
  static constexpr int WATER = 4;
  static constexpr int UI = 5;
  static constexpr int PUPPET_VISUAL = 8;
  static constexpr int PUPPET_PHYSICS = 9;
  static constexpr int ROPE = 10;
  static constexpr int IGNORE_ALL = 11;
  static constexpr int GROUND_OBJECTS_CONTAINER = 24;
  static constexpr int BOMB = 25;
  static constexpr int ARROW = 26;
  static constexpr int TRAMPOLINE = 27;
  static constexpr int MOVE_TARGET_CHANGER = 28;
  static constexpr int GROUND_OBJECTS = 29;
  static constexpr int SPIKES = 30;
  static constexpr int GROUND = 31;
};

}  // namespace engine
