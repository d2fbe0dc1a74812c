/*
 * Plays one level from a script of timed taps and reports what happened. Begin starts the game if
 * needed, selects the level, reloads the scene and subscribes to its figures. Each Step delivers
 * the due taps, advances one frame and then looks for accepted taps and an outcome; Finish
 * detaches the handlers and returns the result. Run calls the three in that order. They share
 * _result, whose times count from _startTime, and _running, which also gates the recording of
 * analytics events.
 */
#include "game/tools/LevelRunner.h"

#include <algorithm>
#include <cmath>

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/ui/UiManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/SampleSceneManager.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/tools/RecordingAnalytics.h"

namespace ru::tovrik::game::tools {

using ::ru::tovrik::core::GameManager;
using ::ru::tovrik::core::Managers::Analytics::AnalyticsEvent;
using ::ru::tovrik::core::Managers::Analytics::AnalyticsManager;
using ::ru::tovrik::core::Utils::SceneObjectUtils;

namespace {

SampleSceneManager* Controller() {
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<SampleSceneManager>()) return nullptr;
  return root->GetManager<SampleSceneManager>();
}

Data::GameDynamicDataContainer* Dynamic() {
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<Data::GameDynamicDataContainer>()) return nullptr;
  return root->GetManager<Data::GameDynamicDataContainer>();
}

Data::GameStaticDataContainer* Static() {
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<Data::GameStaticDataContainer>()) return nullptr;
  return root->GetManager<Data::GameStaticDataContainer>();
}

const char* SkinStatusName(Data::SkinStatus status) {
  switch (status) {
    case Data::SkinStatus::Active: return "Active";
    case Data::SkinStatus::Collected: return "Collected";
    default: return "Inactive";
  }
}

// Each value keeps its own JSON type, because visit hands over the alternative it holds. An event
// without parameters gives an empty object.
nlohmann::json ParamsToJson(const AnalyticsEvent& e) {
  nlohmann::json params = nlohmann::json::object();
  if (!e.Params()) return params;
  // clang 14 cannot yet capture a structured binding in a lambda (allowed since C++20): plain pairs.
  for (const auto& entry : *e.Params()) {
    const auto& key = entry.first;
    std::visit([&](const auto& v) { params[key] = v; }, entry.second);
  }
  return params;
}

// Rounds to thousandths: 1.23456 becomes 1.235.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

LevelRunner::LevelRunner(engine::Engine& engine) : _engine(engine) {}

LevelRunner::~LevelRunner() {
  Unwatch();
  // The recorder sits on the analytics manager's node and can outlive this runner, while its sink
  // captures this.
  if (_recorder) _recorder->sink = nullptr;
}

bool LevelRunner::Boot(std::string& error) {
  auto ready = [] {
    auto* controller = Controller();
    return controller && controller->inited() && GameManager::instance->HasManager<AnalyticsManager>();
  };
  if (!ready()) {
    // An existing root that is not ready yet is not loaded again, just waited for below.
    if (!GameManager::instance && !_engine.scenes().LoadSceneNow("SampleScene")) {
      error = "cannot load \"SampleScene\": " + _engine.scenes().lastError();
      return false;
    }
    if (!_engine.RunUntil(ready, 10.0)) {
      error = "the game did not start (no level controller after 10 s)";
      return false;
    }
  }
  // One recording back-end per game root: the analytics manager keeps its back-ends for the whole run.
  auto* analytics = GameManager::instance->GetManager<AnalyticsManager>();
  auto* recorder = analytics->node()->GetComponent<RecordingAnalytics>();
  _recorder = recorder ? recorder : analytics->AddManager<RecordingAnalytics>();
  return true;
}

int LevelRunner::LevelCount() {
  auto* data = Static();
  return data ? int(data->Levels.size()) : 0;
}

double LevelRunner::elapsed() const { return _engine.time().time - _startTime; }

void LevelRunner::Record(const std::string& name, nlohmann::json params) {
  _result.events.push_back({Round3(elapsed()), name, std::move(params)});
}

bool LevelRunner::Begin(const LevelRunOptions& options) {
  // The handlers of an earlier attempt write into _result, so they go before it is reset.
  Unwatch();
  _options = options;
  _result = LevelRunResult{};
  _result.levelIndex = options.levelIndex;
  _pending.clear();
  _nextTap = 0;
  // Negative means that no end has been set; Step tests for that.
  _stopAt = -1.0;
  _running = false;
  // Leaves an "error" outcome behind, so Run can go straight to Finish and still return a usable
  // result.
  auto fail = [this](const std::string& why) {
    _result.outcome = "error";
    _result.error = why;
    return false;
  };
  std::string error;
  if (!Boot(error)) return fail(error);
  if (options.levelIndex < 0) return fail("the level index must not be negative");

  // A result window of an earlier attempt would cover the level's buttons.
  auto* ui = GameManager::instance->GetManager<::ru::tovrik::core::UI::UiManager>();
  // The windows go at once, fades finished: a window fading out (or the dimming shield behind it) would
  // show in the next level's first picture, and frames spent waiting would shift the next attempt's clock.
  if (!ui->windows().empty()) {
    // References instead of plain pointers: a node may be gone by the time its turn comes, and the
    // loop below skips it then.
    std::vector<engine::Ref<engine::Node>> fading;
    for (engine::Node* window : ui->windows()) {
      fading.emplace_back(window);
      ui->CloseWindow(window, true);
    }
    fading.emplace_back(ui->shield());
    for (const auto& ref : fading) {
      engine::Node* node = ref.Get();
      if (!node) continue;
      engine::Node* canvas = ::ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(node, "Canvas");
      if (auto* group = canvas ? canvas->GetComponent<engine::CanvasGroup>() : nullptr) engine::Tween::Complete(group);
    }
  }

  // The level to play is taken from the user record, so it has to be stored before the scene is
  // reloaded.
  Dynamic()->God().SetCurrentLevelIndex(options.levelIndex);
  // For an index past the authored list this lookup also re-seeds the shared random generator. A
  // null level leaves levelIdent as it was.
  if (auto level = Static()->GetLevelByIndex(options.levelIndex)) _result.levelIdent = level->Ident;
  // Stays attached until Finish or the destructor; the _running test keeps out events sent before
  // the reload or after the attempt has ended.
  _recorder->sink = [this](const AnalyticsEvent& e) {
    if (_running) Record(e.Name(), ParamsToJson(e));
  };
  _running = true;  // the reload itself sends the level start
  // A provisional start, so that events sent during the reload get a time; it is set again once
  // the level stands.
  _startTime = _engine.time().time;
  if (!_engine.scenes().LoadSceneNow("SampleScene")) {
    _running = false;
    return fail("cannot reload \"SampleScene\": " + _engine.scenes().lastError());
  }
  // Looked up after the reload, since a controller found earlier may belong to the previous scene.
  auto* controller = Controller();
  if (!controller || !controller->inited() || !controller->level() || !controller->character()) {
    _running = false;
    return fail("level " + std::to_string(options.levelIndex + 1) + " could not be placed (see the log)");
  }
  // Every attempt starts on the same beat of fixed steps, so the same taps give the same times whatever
  // the engine played before (an earlier attempt leaves the step accumulator part-full).
  _engine.ResetFixedStepPhase();
  // From here on times count from the placed level, so the reload takes nothing from the script's
  // taps or the time limit.
  _startTime = _engine.time().time;
  _result.bonus = controller->skin() != nullptr;
  // A limit in the script takes precedence over the one in the options.
  _limit = options.script.timeLimit.value_or(options.timeLimit);
  Watch();
  return true;
}

void LevelRunner::Watch() {
  auto* controller = Controller();
  auto follow = [this](Character* figure, const std::string& who) {
    // The figure may be destroyed before the handlers are removed; the undo below then finds the
    // reference empty and does nothing.
    engine::Ref<Character> ref(figure);
    auto exitToken = figure->OnExit.Add([this, who] {
      _result.exits.push_back({who, Round3(elapsed())});
    });
    auto deadToken = figure->OnDead.Add([this, who] {
      // The first outcome stands: a death after a win is ignored, and a second death does not
      // replace the name in died.
      if (_result.outcome != "none") return;
      _result.outcome = "death";
      _result.died = who;
      _result.outcomeTime = Round3(elapsed());
      // Despite its name, afterWinSeconds also sets how long the run goes on after a death.
      _stopAt = _engine.time().time + _options.afterWinSeconds;
    });
    _unsubscribe.push_back([ref, exitToken, deadToken] {
      if (!ref) return;
      ref->OnExit.Remove(exitToken);
      ref->OnDead.Remove(deadToken);
    });
  };
  follow(controller->character(), "hero");
  if (controller->skin()) follow(controller->skin(), "bearer");
}

void LevelRunner::Unwatch() {
  // Clearing the list afterwards lets Begin, Finish and the destructor all call this: a repeated
  // call has nothing left to undo.
  for (auto& undo : _unsubscribe) undo();
  _unsubscribe.clear();
}

engine::Node* LevelRunner::FindButton(const std::string& name) const {
  auto* controller = Controller();
  if (!controller || !controller->level()) return nullptr;
  // The name may be a path below the level's root node.
  return SceneObjectUtils::FindDescendentByPath(controller->level(), name);
}

void LevelRunner::DeliverDueTaps() {
  const auto& taps = _options.script.taps;
  // A loop, because several taps can fall due in one frame. Taps are taken in list order, so an
  // early one listed behind a later one waits for it. The small margin keeps rounding from
  // delaying a tap by a frame: one set for 0.5 still goes out at 0.4999999999.
  while (_nextTap < taps.size() && taps[_nextTap].time <= elapsed() + 1e-9) {
    const LevelTap& tap = taps[_nextTap];
    LevelRunResult::Tap record{Round3(elapsed()), tap.button, "", false, ""};
    // Taken before the record is appended, so it is the record's position. That holds because each
    // pass appends exactly one record.
    size_t index = _result.taps.size();
    // Has to come before the continue below, or a missing button would be tried again without end.
    ++_nextTap;
    engine::Node* node = FindButton(tap.button);
    if (!node || !node->activeInHierarchy()) {
      record.problem = node ? "the button is inactive" : "no node \"" + tap.button + "\" in the level";
      _result.taps.push_back(record);
      continue;
    }
    auto* button = node->GetComponent<LevelButton>();
    // The click time and Enabled are noted before the tap, because the coming frame may change
    // both; CheckTapAcceptance compares against them.
    _pending.push_back({index, engine::Ref<engine::Node>(node), button ? button->lastClickTime() : 0.0,
                        button ? button->Enabled : false});
    if (engine::Camera* camera = engine::Camera::main()) {
      record.route = "screen";
      glm::vec3 screen = camera->WorldToScreenPoint(node->position());
      // An off-screen button gets a problem text and no tap is queued, yet it stays in _pending
      // and is checked like the others.
      if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > engine::Screen::width() ||
          screen.y > engine::Screen::height())
        record.problem = "the button is off screen";
      else
        _engine.Service<engine::Input>().QueueTap({screen.x, screen.y});
    } else {
      // No camera to project with: the node's own tap calls, as a tap on its collider would make them.
      record.route = "direct";
      // The press reaches all behaviours before the first release, and the active state is tested
      // again for the release because a press may change it.
      for (auto* behaviour : node->GetComponents<engine::Behaviour>())
        if (behaviour->isActiveAndEnabled()) behaviour->OnMouseDown();
      for (auto* behaviour : node->GetComponents<engine::Behaviour>())
        if (behaviour->isActiveAndEnabled()) behaviour->OnMouseUpAsButton();
    }
    _result.taps.push_back(record);
  }
}

void LevelRunner::CheckTapAcceptance() {
  for (const auto& pending : _pending) {
    auto& record = _result.taps[pending.index];
    auto* button = pending.node ? pending.node->GetComponent<LevelButton>() : nullptr;
    if (!button) {
      if (record.problem.empty()) record.problem = "not a level button";
      continue;
    }
    // Acceptance is read from the button itself: a click time that moved since delivery, say from
    // 0 to 2.5, means that it took the tap.
    record.accepted = button->lastClickTime() != pending.lastClickTime;
    // A problem noted at delivery is more exact and is kept.
    if (!record.accepted && record.problem.empty())
      record.problem = pending.enabled ? "the tap did not reach the button" : "the button no longer takes taps";
  }
  _pending.clear();
}

bool LevelRunner::Step() {
  if (!_running) return false;
  // Taps go in before the frame so that it can process them, and acceptance is checked after it,
  // when the button has had the chance to react.
  DeliverDueTaps();
  // With a virtual clock the frame rate comes from the options; otherwise Tick goes by the
  // engine's own clock.
  if (auto* clock = _engine.virtualClock()) {
    (void)clock;
    _engine.RunFrames(1, _options.fps);
  } else {
    _engine.Tick();
  }
  CheckTapAcceptance();
  auto* dynamic = Dynamic();
  // The win is polled, while a death arrives through its handler during the frame. If both fall in
  // one frame, the death is already set and stands.
  if (_result.outcome == "none" && dynamic && dynamic->Temp.CurrentLevelCompleted) {
    _result.outcome = "win";
    _result.outcomeTime = Round3(elapsed());
    _stopAt = _engine.time().time + _options.afterWinSeconds;
  }
  // Checked after the win, so a level completed in the very frame that reaches the limit still
  // counts as won.
  if (_result.outcome == "none" && elapsed() >= _limit) {
    _result.outcome = "timeout";
    _result.outcomeTime = Round3(elapsed());
    // No extra time here: the test below ends the run in this same step.
    _stopAt = _engine.time().time;
  }
  // A win at engine time 12 with afterWinSeconds 1.5 sets _stopAt to 13.5. Until then steps go on,
  // with taps still delivered and events still recorded.
  if (_stopAt >= 0 && _engine.time().time >= _stopAt - 1e-9) _running = false;
  return _running;
}

LevelRunResult LevelRunner::Finish() {
  // Also reached after a failed Begin, when the recorder, the data or the window manager may not
  // exist, hence the tests below.
  _running = false;
  Unwatch();
  if (_recorder) _recorder->sink = nullptr;
  // Has to be read before another level starts, which resets Temp.
  if (auto* dynamic = Dynamic()) _result.skinStatus = SkinStatusName(dynamic->Temp.CurrentSkinStatus);
  if (GameManager::instance && GameManager::instance->HasManager<::ru::tovrik::core::UI::UiManager>()) {
    auto windows = GameManager::instance->GetManager<::ru::tovrik::core::UI::UiManager>()->windows();
    if (!windows.empty()) _result.window = windows.back()->name;
  }
  return _result;
}

LevelRunResult LevelRunner::Run(const LevelRunOptions& options) {
  if (!Begin(options)) return Finish();
  // Step comes first in the condition, so at least one frame is played before the stop flag is
  // read. A run stopped that way keeps the outcome it had, "none" if nothing was decided.
  while (Step() && !(options.stop && options.stop->load())) {
  }
  return Finish();
}

// Puts taps, exits and events into one timeline, one JSON object per line, with the summary as the
// last line whatever its time.
std::vector<std::string> LevelRunResult::ToJsonLines() const {
  struct Line {
    double time;
    nlohmann::ordered_json json;
  };
  std::vector<Line> lines;
  for (const auto& tap : taps) {
    nlohmann::ordered_json j{{"kind", "tap"}, {"time", tap.time}, {"button", tap.button}, {"route", tap.route},
                             {"accepted", tap.accepted}};
    if (!tap.problem.empty()) j["problem"] = tap.problem;
    lines.push_back({tap.time, std::move(j)});
  }
  for (const auto& exit : exits) lines.push_back({exit.time, {{"kind", "exit"}, {"time", exit.time}, {"who", exit.who}}});
  for (const auto& e : events)
    lines.push_back({e.time, {{"kind", "event"}, {"time", e.time}, {"name", e.name}, {"params", e.params}}});
  // Times are rounded to thousandths, so ties are common; the stable sort then keeps taps before
  // exits and exits before events.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.time < b.time; });
  std::vector<std::string> out;
  for (auto& line : lines) out.push_back(line.json.dump());
  // The level is shown by its number, so index 4 is written as 5. The keys died and error appear
  // just when they hold something.
  nlohmann::ordered_json result{{"kind", "result"},   {"level", levelIndex + 1}, {"ident", levelIdent},
                                {"outcome", outcome}, {"time", outcomeTime},     {"bonus", bonus},
                                {"skinStatus", skinStatus}, {"window", window}};
  if (!died.empty()) result["died"] = died;
  if (!error.empty()) result["error"] = error;
  out.push_back(result.dump());
  return out;
}

}  // namespace ru::tovrik::game::tools
