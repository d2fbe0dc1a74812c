#pragma once
#include <chrono>
#include <functional>

namespace engine {

// Source of real (unscaled, wall) time for the engine loop. Play uses the steady clock; tests and headless
// runs use a virtual clock that only moves when told to, so every run is deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was created (less the time a RealClock spent held).
  virtual double Now() const = 0;
};

// Real time, which a caller can hold: while held the reading moves only by Step, so frames ticked then get
// the lengths the caller gives them whatever their real length (play holds it through the start's undrawn
// frames, whose real length is loading and the driver's warm-up). Release moves it with real time again,
// on from the held reading.
class RealClock final : public Clock {
 public:
  RealClock() : _elapsed(SteadySeconds()), _origin(_elapsed()) {}
  // Reads real seconds from `elapsed` (any origin) instead of the steady clock.
  explicit RealClock(std::function<double()> elapsed) : _elapsed(std::move(elapsed)), _origin(_elapsed()) {}

  double Now() const override { return _held ? _heldAt : _elapsed() - _origin; }
  // Stops the reading where it is. Holding a held clock changes nothing.
  void Hold() {
    _heldAt = Now();
    _held = true;
  }
  // Held only: moves the reading on by `seconds` (a negative or non-finite length is ignored).
  void Step(double seconds) {
    if (_held && seconds > 0.0 && seconds < 1e9) _heldAt += seconds;
  }
  // Moves with real time again from the current reading: the time spent held is not counted.
  void Release() {
    if (!_held) return;
    _origin = _elapsed() - _heldAt;
    _held = false;
  }
  bool held() const { return _held; }

 private:
  static std::function<double()> SteadySeconds() {
    auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  }

  std::function<double()> _elapsed;
  double _origin;
  bool _held = false;
  double _heldAt = 0.0;
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return _now; }
  void Advance(double seconds) { _now += seconds; }

 private:
  double _now = 0.0;
};

}  // namespace engine
