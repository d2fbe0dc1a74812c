#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Where a frame's time goes. Components is everything the engine does that is not one of the others
// (lifecycle calls, routines, invocations, tweens, animation, destroys, scene loads).
enum class ProfileSection : uint8_t { Physics, Components, Ui, Rendering, Count };
const char* ProfileSectionName(ProfileSection section);

// Per-frame timings of an engine (Engine::SetProfile). Only frames ticked while it is attached count; the
// cost of attaching is a handful of clock reads per frame.
class FrameProfile {
 public:
  struct Frame {
    double seconds = 0.0;
    std::array<double, size_t(ProfileSection::Count)> sections{};
  };
  struct Summary {
    size_t frames = 0;
    double totalSeconds = 0.0;
    double meanMs = 0.0, medianMs = 0.0, p99Ms = 0.0, worstMs = 0.0;
    uint64_t worstFrame = 0;  // index among the recorded frames
    std::array<double, size_t(ProfileSection::Count)> share{};  // of the total time, 0..1
  };

  // Called by the engine around each frame and each timed section.
  void BeginFrame();
  void AddSection(ProfileSection section, double seconds);
  void EndFrame(double seconds);

  const std::vector<Frame>& frames() const { return _frames; }
  void Clear() { _frames.clear(); }
  Summary Summarize() const;

 private:
  std::vector<Frame> _frames;
  Frame _current;
};

}  // namespace engine
