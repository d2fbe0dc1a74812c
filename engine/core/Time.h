#pragma once
#include <cstdint>

namespace engine {

// Frame timing of the running engine. Game time is real time scaled by timeScale; fixed steps advance
// game time in fixedDeltaTime portions. Read through Time::... (the current engine's values).
struct TimeState {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // scaled seconds of this frame (fixedDeltaTime inside FixedUpdate)
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;       // real seconds since start, at the start of this frame
  double fixedTime = 0.0;          // game time of the last fixed step
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // cap on game time simulated by fixed steps in one frame
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float timeScale();
  // Sets the time scale; negative values are clamped to 0.
  static void SetTimeScale(float scale);
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  // Real seconds since the engine started, read from the clock now (moves within a frame in play).
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static float fixedTime();
  static uint64_t frameCount();
};

}  // namespace engine
