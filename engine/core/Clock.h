#pragma once
#include <chrono>

namespace engine {

// Source of real (unscaled, wall) time for the engine loop. Play uses the steady clock; tests and headless
// runs use a virtual clock that only moves when told to, so every run is deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was created.
  virtual double Now() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : _start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }

 private:
  std::chrono::steady_clock::time_point _start;
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return _now; }
  void Advance(double seconds) { _now += seconds; }

 private:
  double _now = 0.0;
};

}  // namespace engine
