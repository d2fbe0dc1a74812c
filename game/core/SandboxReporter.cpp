/*
 * Narrates a scene run into the log and keeps the same lines in _events. Start finds the figures
 * and subscribes to their events, Update plays the scripted taps and the periodic positions, and
 * quitting writes the summary. Everything is timed by the game clock, so a changed clock speed
 * shifts taps and summaries with it.
 */
#include "game/core/SandboxReporter.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"

namespace ru::tovrik::game {

namespace {
std::string Where(const engine::Node* n) {
  glm::vec3 p = n->position();
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
}
// Prefers the character controller's position and falls back to the figure's own node when there
// is none.
std::string Where(const Character* c) { return Where(c->characterController() ? c->characterController() : c->node()); }
}  // namespace

void SandboxReporter::Report(const std::string& line) {
  std::string text = fmt::format("Sandbox {:7.2f} s: {}", engine::Time::timeAsDouble(), line);
  _events.push_back(text);
  engine::Log::Info(text);
}

void SandboxReporter::Start() {
  for (engine::Node* root : node()->scene()->GetRootGameObjects()) {
    for (Character* c : root->GetComponentsInChildren<Character>()) {
      _characters.emplace_back(c);
      // The handlers hold a Ref and a copy of the name, so a figure that is gone by then can still
      // be reported, with "?" as its place.
      engine::Ref<Character> ref(c);
      std::string name = c->node()->name;
      c->OnDead.Add([this, ref, name] { Report(name + " died at " + (ref ? Where(ref.Get()) : "?")); }, this);
      c->OnExit.Add([this, ref, name] { Report(name + " reached the exit at " + (ref ? Where(ref.Get()) : "?")); },
                    this);
    }
  }
  Report(fmt::format("{} figure(s) in scene \"{}\"", _characters.size(), node()->scene()->name()));
  _nextSummary = SummaryInterval;
}

void SandboxReporter::Update() {
  double now = engine::Time::timeAsDouble();
  // All taps that are due fire in the same frame, in list order. TapTimes must ascend: with {5, 2}
  // the second tap waits until 5 s as well.
  while (_nextTap < TapTimes.size() && now >= TapTimes[_nextTap]) {
    size_t i = _nextTap++;
    LevelButton* button = i < Buttons.size() ? Buttons[i].Get() : nullptr;
    if (!button) {
      Report(fmt::format("tap {} has no button", i + 1));
      continue;
    }
    // Reported before the click, so that whatever the click sets off is logged after its cause.
    Report("tap on " + button->node()->name);
    button->Click();
  }
  if (SummaryInterval > 0.0f && now >= _nextSummary) {
    // Advances by the interval rather than from now, so the schedule does not drift; after a long
    // frame, missed rounds are made up one per Update.
    _nextSummary += SummaryInterval;
    for (auto& c : _characters)
      if (c) Report(c->node()->name + " at " + Where(c.Get()));
    for (auto& n : Watched)
      if (n) Report(n->name + " at " + Where(n.Get()));
  }
}

void SandboxReporter::Summary() {
  for (auto& c : _characters) {
    if (!c) continue;
    // Death takes precedence: a figure that is dead and also has its exit counts as dead.
    std::string state = c->IsDead() ? "dead" : c->HasExit() ? "exited" : "alive";
    Report(fmt::format("summary: {} {} at {}", c->node()->name, state, Where(c.Get())));
  }
  for (auto& n : Watched) Report(n ? "summary: " + n->name + " at " + Where(n.Get()) : "summary: a watched object is gone");
}

void SandboxReporter::OnApplicationQuit() { Summary(); }

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SandboxReporter, "SandboxReporter");
