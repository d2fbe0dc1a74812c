#pragma once

namespace k {

// Tags of the level-play scene vocabulary (assets/ProjectSettings.json lists them).
struct Tags {
  static constexpr const char* EXIT = "Exit";
  static constexpr const char* FAKE_EXIT = "FakeExit";
  static constexpr const char* ENEMY = "Enemy";                 // body parts of enemies
  static constexpr const char* PUPPET_PHYSICS = "PuppetPhysics";  // body parts of heroes and skin bearers
  static constexpr const char* SPIKES = "Spikes";
  static constexpr const char* GROUND = "Ground";
  static constexpr const char* TRAMPOLINE = "Trampoline";
  static constexpr const char* ROPE = "Rope";
};

}  // namespace k
