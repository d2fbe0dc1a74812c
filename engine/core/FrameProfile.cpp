/*
 * Collects per-frame timings and condenses them into summary statistics. BeginFrame clears the
 * working frame, AddSection accumulates into it, and EndFrame completes and stores it, so they
 * must run in that order; Summarize reads only stored frames.
 */
#include "engine/core/FrameProfile.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* ProfileSectionName(ProfileSection section) {
  switch (section) {
    case ProfileSection::Physics: return "physics";
    case ProfileSection::Components: return "components";
    case ProfileSection::Ui: return "ui";
    case ProfileSection::Rendering: return "rendering";
    default: return "?";
  }
}

void FrameProfile::BeginFrame() { _current = Frame{}; }

void FrameProfile::AddSection(ProfileSection section, double seconds) {
  if (section < ProfileSection::Count) _current.sections[size_t(section)] += seconds;
}

void FrameProfile::EndFrame(double seconds) {
  _current.seconds = seconds;
  // What no section claimed belongs to the components (the engine's own bookkeeping included).
  double claimed = 0.0;
  for (size_t i = 0; i < _current.sections.size(); ++i)
    if (i != size_t(ProfileSection::Components)) claimed += _current.sections[i];
  // Overwrites whatever AddSection put under Components. A 10 ms frame with 3 ms physics and 5 ms
  // rendering leaves 2 ms; the clamp stops overlapping timings from going negative.
  _current.sections[size_t(ProfileSection::Components)] = std::max(0.0, seconds - claimed);
  _frames.push_back(_current);
}

FrameProfile::Summary FrameProfile::Summarize() const {
  Summary s;
  s.frames = _frames.size();
  // With no frames, the percentile index below would wrap around and the mean would divide by
  // zero.
  if (_frames.empty()) return s;
  std::vector<double> ms;
  ms.reserve(_frames.size());
  for (size_t i = 0; i < _frames.size(); ++i) {
    const Frame& f = _frames[i];
    s.totalSeconds += f.seconds;
    for (size_t k = 0; k < f.sections.size(); ++k) s.share[k] += f.sections[k];
    // Strict comparison keeps the earliest of equally slow frames.
    if (f.seconds * 1000.0 > s.worstMs) {
      s.worstMs = f.seconds * 1000.0;
      s.worstFrame = i;
    }
    ms.push_back(f.seconds * 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  // Nearest rank, without interpolation: for four frames, q = 0.5 gives floor(2.0), the third
  // smallest.
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(std::floor(q * double(ms.size() - 1) + 0.5)))]; };
  s.medianMs = at(0.5);
  s.p99Ms = at(0.99);
  s.meanMs = s.totalSeconds * 1000.0 / double(ms.size());
  if (s.totalSeconds > 0)
    for (double& share : s.share) share /= s.totalSeconds;
  return s;
}

}  // namespace engine
