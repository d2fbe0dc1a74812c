/*
 * Runs the frame loop and the life of nodes, components, routines and delayed calls. Tick reads
 * the clock, moves game time on, then runs starts, fixed steps, input, updates, routines,
 * invocations, late updates, rendering and the queued destroys, in that order. New behaviours wait
 * in _added until ForEachBehaviour merges them by execution order, and newly enabled ones wait in
 * _startQueue for RunStarts; the lists in _callers are derived from _behaviours. Destroyed objects
 * are marked first and parked in _graveyard, which Tick empties as it ends. One engine exists at a
 * time, reached through currentEngine.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/TemporaryFolder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// Stays set until the end of the destructor, so callbacks run during teardown can still reach the
// engine.
Engine* currentEngine = nullptr;

// The content folder when none is given: the one installed with the executable (<prefix>/bin/tovrik
// beside <prefix>/share/tovrik/, or an assets/ folder next to it); in a development build, failing those,
// the source tree's (TOVRIK_ASSETS_DIR). A shipping build never looks into the source tree.
std::string DefaultAssetsDir() {
  namespace fs = std::filesystem;
  // Used as it stands, relative to the working directory, when the executable's path can't be
  // read.
  fs::path installed = "share/tovrik";
  // The executable's folder (read from /proc, not asked of SDL: headless runs never load SDL).
  std::error_code linkError;
  fs::path self = fs::read_symlink("/proc/self/exe", linkError);
  if (!linkError && !self.empty()) {
    fs::path dir = self.parent_path();
    // For an executable in /usr/bin this gives /usr/share/tovrik. lexically_normal works on the
    // text of the path, so the folder need not exist.
    installed = (dir / ".." / "share" / "tovrik").lexically_normal();
    std::error_code ec;
    // A folder counts only if it holds ProjectSettings.json, and the installed one wins. With the
    // error_code argument a failed lookup reads as false instead of throwing.
    for (const fs::path& candidate : {installed, dir / "assets"})
      if (fs::is_regular_file(candidate / "ProjectSettings.json", ec)) return candidate.lexically_normal().string();
  }
#ifdef TOVRIK_ASSETS_DIR
  return TOVRIK_ASSETS_DIR;
#else
  return installed.string();  // absent: the settings warning names where the content was expected
#endif
}

// Lifecycle calls are shielded: a throwing component is logged and the frame goes on.
template <class F>
void SafeCall(Component* component, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + component->TypeName() + "." + what + " on \"" +
               (component->node() ? component->node()->name : std::string("?")) + "\": " + e.what());
  }
}

// Engine ids start at 1: a thread's remembered service answer of id 0 matches no engine.
uint64_t NextEngineId() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough: the ids only have to differ, and no other data is published through
  // the counter.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Lists a node before its children, depth first. With activeOnly, an inactive node cuts off its
// whole subtree; the ancestors of the first node are not looked at.
void CollectPreOrder(Node* node, std::vector<Node*>& out, bool activeOnly) {
  if (activeOnly && !node->activeSelf()) return;
  out.push_back(node);
  for (Node* child : node->children()) CollectPreOrder(child, out, activeOnly);
}
}  // namespace

Engine::Engine(EngineOptions options) : _options(std::move(options)), _instanceId(NextEngineId()) {
  // Throws before currentEngine is touched. No destructor runs for an object whose constructor
  // threw, so the living engine stays current.
  if (currentEngine) throw std::logic_error("Engine: another engine is still alive; destroy it first");
  currentEngine = this;
  detail::ResetStandIns();
  if (_options.clock) {
    _clock = std::move(_options.clock);
  } else {
    auto virtualClock = std::make_unique<VirtualClock>();
    // Set here only for a clock the engine makes itself. RunFrames and RunUntil test it, because
    // they must be able to move time on.
    _virtualClock = virtualClock.get();
    _clock = std::move(virtualClock);
  }
  if (_options.assetsDir.empty()) {
    // The static makes the search run once per process; later engines reuse its answer.
    static const std::string defaultAssets = DefaultAssetsDir();
    _options.assetsDir = defaultAssets;
  }
  if (_options.dataDir.empty()) {
    _options.dataDir = platform::MakeTemporaryFolder("tovrik");
    // Only a folder made here is deleted by the destructor. One named by the caller is created if
    // needed and kept.
    _ownsDataDir = !_options.dataDir.empty();
  } else {
    std::error_code ec;
    std::filesystem::create_directories(_options.dataDir, ec);
  }
  std::string error;
  if (!_settings.Load(_options.assetsDir + "/ProjectSettings.json", error)) Log::Warning("Engine: " + error);
  _time.fixedDeltaTime = _settings.fixedTimestep;
  _time.maximumDeltaTime = _settings.maximumDeltaTime;
  _persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1, "");
  _resources = std::make_unique<Resources>(*this);
  _scenes = std::make_unique<SceneManager>(*this);
  // Read last, so the time spent in this constructor does not count in the first Tick's delta.
  _lastClock = _clock->Now();
}

Engine::~Engine() {
  _shuttingDown = true;
  // Objects go first: their OnDisable and OnDestroy may still need the scenes, services and
  // resources released below.
  DestroyAllObjects();
  _routines.clear();
  _invocations.clear();
  _graveyard.clear();
  _scenes.reset();
  while (!_services.empty()) _services.pop_back();
  _serviceIndex.clear();
  _serviceByAddress.clear();
  ++_servicesVersion;
  _resources.reset();
  _persistent.reset();
  // Hooks and caches owned by this engine go last: the objects and services above may still use them.
  {
    std::map<const void*, std::shared_ptr<void>> locals;
    {
      std::lock_guard lock(_localsMutex);
      // Swapped out under the lock and destroyed after it is released, so the destructors of the
      // values run without _localsMutex held.
      locals.swap(_locals);
    }
  }
  if (_ownsDataDir) {
    std::error_code ec;
    std::filesystem::remove_all(_options.dataDir, ec);
  }
  currentEngine = nullptr;
  detail::ResetStandIns();
}

void* Engine::LocalSlot(const void* key, std::shared_ptr<void> (*make)()) {
  // Held while make runs, so two threads asking for the same key get one value. The engine keeps
  // ownership of what the returned pointer refers to.
  std::lock_guard lock(_localsMutex);
  auto& slot = _locals[key];
  if (!slot) slot = make();
  return slot.get();
}

namespace detail {
namespace {
struct StandIns {
  std::mutex mutex;
  std::vector<std::pair<void (*)(void*), void*>> resets;
};
StandIns& AllStandIns() {
  // Built on the first call, so AddStandInReset also works from static initialisers of other
  // source files, whose order is not fixed.
  static StandIns standIns;
  return standIns;
}
}  // namespace

void AddStandInReset(void (*reset)(void*), void* local) {
  auto& all = AllStandIns();
  std::lock_guard lock(all.mutex);
  // Entries are not removed again, and each reset is called with its `local` whenever an engine is
  // made or destroyed, so both must stay valid that long.
  all.resets.emplace_back(reset, local);
}

void ResetStandIns() {
  auto& all = AllStandIns();
  std::lock_guard lock(all.mutex);
  // The mutex is held across these calls and is not recursive, so a reset must not call
  // AddStandInReset.
  for (auto& [reset, local] : all.resets) reset(local);
}
}  // namespace detail

Engine& Engine::Current() {
  if (!currentEngine) throw std::logic_error("Engine::Current: no engine exists");
  return *currentEngine;
}

Engine* Engine::TryCurrent() { return currentEngine; }

Scene& Engine::activeScene() { return _scenes->GetActiveScene(); }

void Engine::DestroyAllObjects() {
  // Survivors last, like a scene unload followed by the application's end.
  for (Scene* scene : {&_scenes->GetActiveScene(), _persistent.get()}) {
    // The OnDestroy of one root may have destroyed another. The graveyard still holds that one, so
    // it can be asked whether it is alive.
    for (Node* root : scene->GetRootGameObjects())
      if (root->IsAlive()) DestroyNow(root);
  }
  // These lists hold plain pointers, so they are emptied before the graveyard frees the objects.
  _pendingAwake.clear();
  _behaviours.clear();
  for (auto& list : _callers) list.clear();
  _added.clear();
  _startQueue.clear();
}

// ---------------------------------------------------------------- frame

namespace {
void CheckFrameRate(double fps) {
  // NaN fails every ordered comparison, so `fps <= 0` alone would let it through; isfinite rejects
  // it, and infinity too.
  if (!std::isfinite(fps) || fps <= 0) throw std::invalid_argument("Engine: frame rate " + std::to_string(fps) + " is not a positive number");
}
}  // namespace

void Engine::RunFrames(int frames, double fps) {
  if (!_virtualClock) throw std::logic_error("Engine::RunFrames needs the virtual clock");
  CheckFrameRate(fps);
  for (int i = 0; i < frames; ++i) {
    // Time moves before the tick, which then measures it as its delta: at 50 fps, 0.02 seconds.
    _virtualClock->Advance(1.0 / fps);
    Tick();
  }
}

void Engine::RunFor(double seconds, double fps) {
  CheckFrameRate(fps);
  // Written as a negated test so that NaN returns here as well.
  if (!(seconds > 0)) return;
  // In chunks: seconds * fps can pass the range of an int.
  double frames = std::ceil(seconds * fps - 1e-9);
  // The count is whole by now: 0.5 s at 60 fps gives 30, and 1.01 s gives 61. Taking 1e-9 off
  // before ceil keeps rounding noise just above 30 from adding a frame. 2.5 million frames run as
  // chunks of 1000000, 1000000 and 500000.
  while (frames > 0) {
    int chunk = int(std::min(frames, 1e6));
    RunFrames(chunk, fps);
    frames -= chunk;
  }
}

bool Engine::RunUntil(const std::function<bool()>& pred, double maxSeconds, double fps) {
  if (!_virtualClock) throw std::logic_error("Engine::RunUntil needs the virtual clock");
  double start = _virtualClock->Now();
  // Asked before the first tick, so a condition that already holds costs no frame, and before the
  // time limit, so one met by the last frame still counts.
  while (!pred()) {
    if (_virtualClock->Now() - start >= maxSeconds) return false;
    _virtualClock->Advance(1.0 / fps);
    Tick();
  }
  return true;
}

uint8_t Engine::CallerBit(size_t i) {
  // Maps an index of _callers to the bit of the frame call it serves: 0 is FixedUpdate, 1 is
  // Update, 2 is LateUpdate. The bit values there are 2, 1 and 4, so index and bit can't be
  // derived from each other by a shift.
  constexpr uint8_t bits[] = {Behaviour::PASSIVE_FIXED_UPDATE, Behaviour::PASSIVE_UPDATE, Behaviour::PASSIVE_LATE_UPDATE};
  return bits[i];
}

void Engine::Tick() {
  auto tickStart = std::chrono::steady_clock::now();
  if (_profile) _profile->BeginFrame();
  double now = _clock->Now();
  // A clock that reads earlier than last time gives 0, so game time does not run backwards.
  double dt = std::max(0.0, now - _lastClock);
  _lastClock = now;
  _time.unscaledDeltaTime = float(dt);
  _time.unscaledTime = now;
  // The cut comes before the scaling. A gap of 0.5 s with a maximum of 0.1 and a timeScale of 2
  // gives 0.2 s of game time, while unscaledDeltaTime keeps the full 0.5.
  double scaled = std::min(dt, double(_time.maximumDeltaTime)) * double(_time.timeScale);
  _time.deltaTime = float(scaled);
  _time.time += scaled;
  _time.frameCount++;

  // 2. starts and fixed steps
  RunStarts();
  double step = _time.fixedDeltaTime;
  if (step > 0.0 && scaled > 0.0) {
    // What the steps don't use carries over: with a step of 0.02, a frame of 0.05 runs two steps
    // and leaves 0.01 for the next frame.
    _fixedAccumulator += scaled;
    // With a maximum of 0.1 and a step of 0.02 the cap is 5. The 1e-6 keeps a quotient a hair
    // above 5 from being rounded up to 6.
    int maxSteps = std::max(1, int(std::ceil(_time.maximumDeltaTime / step - 1e-6)));
    int steps = 0;
    while (_fixedAccumulator >= step - 1e-7 && steps < maxSteps) {
      _time.fixedTime += step;
      _time.inFixedStep = true;
      ForEachBehaviour([](Behaviour* b) { SafeCall(b, "FixedUpdate", [b] { b->FixedUpdate(); }); },
                       Behaviour::PASSIVE_FIXED_UPDATE);
      RunPhase(FramePhase::FixedStep);
      _time.inFixedStep = false;
      _fixedAccumulator -= step;
      ++steps;
    }
    // Reached when the cap cut the loop short. Whole steps are dropped and only the fraction
    // stays, 0.05 becoming 0.01 for a step of 0.02, so a slow frame leaves no backlog to the next.
    if (_fixedAccumulator >= step) _fixedAccumulator = std::fmod(_fixedAccumulator, step);
    // The loop's 1e-7 tolerance may run a step slightly early, which leaves a tiny negative rest.
    if (_fixedAccumulator < 0.0) _fixedAccumulator = 0.0;
  }

  // 3. input
  RunPhase(FramePhase::Input);
  // 4. update, routines, invocations
  RunStarts();
  // The second RunStarts, just above, gives behaviours enabled during the fixed steps or input
  // their Start before this first Update. Those enabled by an Update wait for the next frame.
  ForEachBehaviour([](Behaviour* b) { SafeCall(b, "Update", [b] { b->Update(); }); }, Behaviour::PASSIVE_UPDATE);
  RunRoutines(false);
  RunInvocations();
  // 5. tweens, animation
  RunPhase(FramePhase::AfterUpdate);
  RunPhase(FramePhase::Animation);
  // 6. late update
  ForEachBehaviour([](Behaviour* b) { SafeCall(b, "LateUpdate", [b] { b->LateUpdate(); }); },
                   Behaviour::PASSIVE_LATE_UPDATE);
  // 7. render
  RunPhase(FramePhase::Render);
  // 8. end of frame
  _inEndOfFramePass = true;
  RunRoutines(true);
  _inEndOfFramePass = false;
  RunPhase(FramePhase::EndOfFrame);
  FlushDestroys();
  _scenes->ProcessPending();
  // Flushed again, so destroys requested while the scene manager did its pending work still take
  // effect in this frame.
  FlushDestroys();

  // Only after a component was destroyed or a behaviour was found to leave a frame call empty.
  if (_behavioursDirty) {
    _behavioursDirty = false;
    // Has to come before the graveyard is cleared: the lists hold plain pointers, and these tests
    // read the destroyed objects.
    std::erase_if(_behaviours, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_added, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_startQueue, [](Behaviour* b) { return b->_destroyed; });
    for (size_t i = 0; i < _callers.size(); ++i) {
      uint8_t passive = CallerBit(i);
      std::erase_if(_callers[i], [passive](Behaviour* b) { return b->_destroyed || (b->_passiveCalls & passive); });
    }
  }
  _graveyard.clear();
  if (_profile) _profile->EndFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count());
}

void Engine::MergeAdded() {
  if (_added.empty()) return;
  auto added = std::move(_added);
  _added.clear();
  for (Behaviour* b : added) {
    if (b->_destroyed) continue;
    // upper_bound places a newcomer after those of equal order, so creation order decides among
    // equals. With orders 0, 0, 5, a new 0 goes third.
    auto it = std::upper_bound(_behaviours.begin(), _behaviours.end(), b->_executionOrder,
                               [](int order, Behaviour* other) { return order < other->_executionOrder; });
    _behaviours.insert(it, b);
    if (b->_started) _callersStale = true;  // started before it was merged
  }
}

void Engine::RebuildCallers() {
  _callersStale = false;
  for (size_t i = 0; i < _callers.size(); ++i) {
    uint8_t passive = CallerBit(i);
    _callers[i].clear();
    // Filtering _behaviours in sequence keeps each list sorted by execution order. Disabled and
    // inactive behaviours stay in, since ForEachBehaviour tests for them before each call.
    for (Behaviour* b : _behaviours)
      if (b->_started && !b->_destroyed && !(b->_passiveCalls & passive)) _callers[i].push_back(b);
  }
}

// With one of the three frame bits this walks the list of that call. The application notifications
// give no bit and so walk the whole of _behaviours.
template <class F>
void Engine::ForEachBehaviour(F&& f, uint8_t passive) {
  MergeAdded();
  std::vector<Behaviour*>* list = &_behaviours;
  for (size_t i = 0; i < _callers.size(); ++i)
    if (passive == CallerBit(i)) {
      if (_callersStale) RebuildCallers();
      list = &_callers[i];
    }
  // The length is fixed before the loop, so behaviours appended by f are not visited in this pass.
  // The list is indexed anew each turn because f may cause its storage to move or shrink.
  size_t n = list->size();
  for (size_t i = 0; i < n && i < list->size(); ++i) {
    Behaviour* b = (*list)[i];
    if ((b->_passiveCalls & passive) || b->_destroyed || !b->_started || !b->isActiveAndEnabled()) continue;
    f(b);
    // The empty base version sets the bit when reached. An override must therefore not call the
    // base version, or it would be taken for passive too.
    if (b->_passiveCalls & passive) _behavioursDirty = true;  // found passive: it leaves the list
  }
}

void Engine::RunStarts() {
  if (_startQueue.empty()) return;
  // Moved out first: a Start that enables another behaviour adds it to the fresh queue, for the
  // next RunStarts, and not to the vector being walked.
  auto queue = std::move(_startQueue);
  _startQueue.clear();
  for (Behaviour* b : queue) {
    // Cleared before the tests below, or DeliverEnable could not queue a skipped behaviour again.
    b->_inStartQueue = false;
    if (b->_destroyed || b->_started) continue;
    if (!b->isActiveAndEnabled()) continue;  // queued again when it becomes enabled
    // Set before the call, so a Start that throws is not run a second time.
    b->_started = true;
    _callersStale = true;
    SafeCall(b, "Start", [b] { b->Start(); });
  }
}

int Engine::AddPhaseCallback(FramePhase phase, int priority, std::function<void()> callback, ProfileSection section) {
  int id = _nextPhaseId++;
  auto& list = _phases[phase];
  // Count stands for no section given; the phase then picks one.
  if (section == ProfileSection::Count)
    section = phase == FramePhase::FixedStep ? ProfileSection::Physics
              : phase == FramePhase::Render  ? ProfileSection::Rendering
                                             : ProfileSection::Components;
  list.push_back({id, priority, std::move(callback), section});
  // Lower priorities run first, and the stable sort keeps equal ones in the order they were added.
  std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
  return id;
}

void Engine::RemovePhaseCallback(int id) {
  for (auto& [phase, list] : _phases) std::erase_if(list, [id](const PhaseCallback& c) { return c.id == id; });
}

void Engine::RunPhase(FramePhase phase) {
  auto it = _phases.find(phase);
  if (it == _phases.end() || it->second.empty()) return;
  // A snapshot, so a callback may add or remove callbacks; a nested RunPhase (a callback that ticks)
  // takes its own copy.
  std::vector<PhaseCallback> callbacks = std::move(_phaseScratch);
  // Borrowing the scratch vector and handing it back at the end reuses its storage from phase to
  // phase. A callback removed during the pass still runs in it, being part of the copy.
  callbacks.assign(it->second.begin(), it->second.end());
  for (auto& c : callbacks) {
    auto start = _profile ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    try {
      c.fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in an engine frame phase: ") + e.what());
    }
    if (_profile && c.section != ProfileSection::Components)
      _profile->AddSection(c.section, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  callbacks.clear();
  _phaseScratch = std::move(callbacks);
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(Component* component) {
  // Listed at once, even on an inactive node or during a build, because whether it may be called
  // is tested at each call.
  if (auto* b = dynamic_cast<Behaviour*>(component)) _added.push_back(b);
  if (_buildDepth > 0) {
    _pendingAwake.push_back(component);
    return;
  }
  if (!component->node()->activeInHierarchy()) return;
  Awaken(component);
  if (auto* b = dynamic_cast<Behaviour*>(component)) DeliverEnable(b);
}

void Engine::Awaken(Component* component) {
  if (component->_awoken || component->_destroyed) return;
  // Set before the call, so Awake runs once even if it throws or sets off another activation of
  // its own node.
  component->_awoken = true;
  SafeCall(component, "Awake", [component] { component->Awake(); });
}

void Engine::DeliverEnable(Behaviour* b) {
  // Requiring _awoken keeps OnEnable behind Awake when a component is enabled during a build or on
  // a node that has not been active yet.
  if (b->_enableDelivered || b->_destroyed || !b->_awoken) return;
  if (!b->_enabled || !b->node()->activeInHierarchy()) return;
  b->_enableDelivered = true;
  SafeCall(b, "OnEnable", [b] { b->OnEnable(); });
  // Tested after OnEnable, which may have destroyed the behaviour, or switched it off and on and
  // so queued it already.
  if (!b->_started && !b->_inStartQueue && !b->_destroyed) {
    b->_inStartQueue = true;
    _startQueue.push_back(b);
  }
}

void Engine::DeliverDisable(Behaviour* b) {
  // Pairs each OnDisable with an earlier OnEnable. A repeated call does nothing, which
  // DestroyNodeTree relies on.
  if (!b->_enableDelivered) return;
  b->_enableDelivered = false;
  SafeCall(b, "OnDisable", [b] { b->OnDisable(); });
}

void Engine::ActivateSubtree(Node* node) {
  std::vector<Node*> nodes;
  CollectPreOrder(node, nodes, true);
  std::vector<Component*> components;
  for (Node* n : nodes)
    for (Component* c : n->components()) components.push_back(c);
  // The order runs across the whole subtree, not node by node; components of equal order keep
  // their tree order.
  std::stable_sort(components.begin(), components.end(),
                   [](Component* a, Component* b) { return a->_executionOrder < b->_executionOrder; });
  std::vector<std::shared_ptr<LifeToken>> lives;
  lives.reserve(components.size());
  // The tokens are shared and outlive their components, so the loop can tell that an earlier
  // callback led to one being freed without touching it.
  for (Component* c : components) lives.push_back(c->Life());
  for (size_t i = 0; i < components.size(); ++i) {
    if (!lives[i]->alive) continue;
    Component* c = components[i];
    // An earlier Awake or OnEnable may have switched this node off again; its components then wait
    // for the next activation.
    if (c->_destroyed || !c->node()->activeInHierarchy()) continue;
    Awaken(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) DeliverEnable(b);
  }
}

void Engine::OnNodeActivated(Node* node) {
  if (_buildDepth > 0) return;  // the build's end runs the creation steps
  ActivateSubtree(node);
}

void Engine::OnNodeDeactivated(Node* node) {
  std::vector<Node*> nodes;
  // Takes inactive nodes too, as an active-only walk would stop at a node already switched off.
  CollectPreOrder(node, nodes, false);
  for (Node* n : nodes) {
    for (Component* c : n->components()) {
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        DeliverDisable(b);
        StopAllRoutines(b);
      }
    }
  }
}

void Engine::OnBehaviourEnabledChanged(Behaviour* b) {
  if (b->_enabled) DeliverEnable(b);
  else DeliverDisable(b);
}

void Engine::BeginBuild() { ++_buildDepth; }

void Engine::EndBuild(Node* builtRoot) {
  if (_buildDepth <= 0) throw std::logic_error("Engine::EndBuild without BeginBuild");
  // Builds can nest, and only the outermost one wakes components: going from 2 to 1 returns here,
  // going from 1 to 0 continues.
  if (--_buildDepth > 0) return;
  // Moved out because an Awake may begin a build of its own, which fills _pendingAwake anew.
  auto pending = std::move(_pendingAwake);
  _pendingAwake.clear();
  std::vector<std::shared_ptr<LifeToken>> lives;
  for (Component* c : pending) lives.push_back(c->Life());
  std::vector<size_t> order(pending.size());
  // Indices are sorted instead of the components, so pending[i] and lives[i] stay paired.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pending[a]->_executionOrder < pending[b]->_executionOrder;
  });
  for (size_t i : order) {
    if (!lives[i]->alive) continue;
    Component* c = pending[i];
    // Components on inactive nodes are passed over for good here; ActivateSubtree wakes them when
    // their node becomes active.
    if (c->_destroyed || !c->node()->activeInHierarchy()) continue;
    Awaken(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) DeliverEnable(b);
  }
}

// ---------------------------------------------------------------- destruction

void Destroy(Object* object, double delaySeconds) {
  if (object) Engine::Current().Destroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
  if (object) Engine::Current().DestroyImmediate(object);
}

void Engine::Destroy(Object* object, double delaySeconds) {
  if (!object || !object->IsAlive()) return;
  if (auto* n = dynamic_cast<Node*>(object)) n->_destroyRequested = true;
  if (auto* c = dynamic_cast<Component*>(object)) c->_destroyRequested = true;
  // The delay counts in scaled game time, and a negative one means now. The token lets
  // FlushDestroys skip an object that was queued twice or died in the meantime.
  _destroyQueue.push_back({object, object->Life(), _time.time + std::max(0.0, delaySeconds)});
}

void Engine::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  DestroyNow(object);
}

void Engine::FlushDestroys() {
  // An OnDestroy may queue further destroys, so the passes repeat, up to 16 times; what is left
  // then stays queued for the next flush.
  for (int guard = 0; guard < 16 && !_destroyQueue.empty(); ++guard) {
    auto queue = std::move(_destroyQueue);
    _destroyQueue.clear();
    bool any = false;
    for (auto& d : queue) {
      if (!d.life->alive) continue;
      if (d.due > _time.time + 1e-9) {
        _destroyQueue.push_back(d);
        continue;
      }
      any = true;
      DestroyNow(d.object);
    }
    // Entries not yet due are put back in each pass, so a filled queue alone is no reason to go
    // on.
    if (!any) break;
  }
}

void Engine::DestroyNow(Object* object) {
  if (auto* node = dynamic_cast<Node*>(object)) {
    if (node->_destroyed) return;
    DestroyNodeTree(node);
    // Detached only after the callbacks, which still see the node in its place in the tree.
    auto owned = node->DetachFromParent();
    _graveyard.push_back(std::move(owned));
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(component, true);
  } else {
    Log::Warning("Destroy: only nodes and components can be destroyed");
  }
}

void Engine::DestroyNodeTree(Node* node) {
  std::vector<Node*> nodes;
  CollectPreOrder(node, nodes, false);
  // The whole tree is marked before the first callback, so a DestroyImmediate on one of these
  // nodes from inside OnDisable or OnDestroy returns at once.
  for (Node* n : nodes) n->_destroyed = true;
  if (node->activeInHierarchy()) {
    // Disables the whole tree before the first OnDestroy below. The second DeliverDisable then
    // finds nothing to do for these behaviours.
    for (Node* n : nodes)
      for (Component* c : n->components())
        if (auto* b = dynamic_cast<Behaviour*>(c)) DeliverDisable(b);
  }
  for (Node* n : nodes) {
    for (Component* c : n->components()) {
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        DeliverDisable(b);
        StopAllRoutines(b);
      }
      if (c->_awoken) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
      c->_destroyed = true;
      _behavioursDirty = true;
      n->ComponentsChanged();
    }
  }
  for (Node* n : nodes) {
    // Marked dead after the callbacks of the whole tree, so that life tokens don't expire halfway
    // through them.
    for (auto& c : n->_components) c->MarkDead();
    n->MarkDead();
  }
}

void Engine::DestroyComponentNow(Component* component, bool detach) {
  if (component->_destroyed) return;
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    DeliverDisable(b);
    StopAllRoutines(b);
  }
  // A component that was never awake gets no OnDestroy.
  if (component->_awoken) SafeCall(component, "OnDestroy", [component] { component->OnDestroy(); });
  component->_destroyed = true;
  _behavioursDirty = true;
  component->_node->ComponentsChanged();
  component->MarkDead();
  if (!detach) return;
  auto& list = component->_node->_components;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == component) {
      // Ownership moves to the graveyard instead of ending here, since the component may be
      // destroying itself from one of its own methods.
      _graveyard.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Behaviour* owner, Routine routine) {
  if (!routine) return {};
  if (!owner || owner->_destroyed || !owner->node()->activeInHierarchy()) {
    Log::Warning("StartRoutine: the routine couldn't be started because \"" +
                 (owner ? owner->node()->name : std::string("?")) + "\" is inactive");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->id = _nextRoutineId++;
  state->owner = owner;
  auto handle = routine.Release();
  // A plain pointer: the state holds the coroutine frame, so a shared_ptr back to it would keep
  // both alive for ever.
  handle.promise().state = state.get();
  state->top = handle;
  state->current = handle;
  // Listed before the first segment runs, because ResumeRoutine takes the routine off the list
  // again if it finishes at once.
  _routines.push_back(state);
  ResumeRoutine(state);
  return RoutineHandle(state);
}

void Engine::ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
  state->running = true;
  state->wait = RoutineWait::None;
  state->predicate = nullptr;
  try {
    state->current.resume();
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
    state->finished = true;
  }
  state->running = false;
  if (state->finished && state->top) {
    auto top = Routine::Handle::from_address(state->top.address());
    // An exception_ptr can't be read directly, so it is rethrown to get at the message.
    if (auto ex = top.promise().exception) {
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& e) {
        Log::Error(std::string("Routine on \"") + (state->owner ? state->owner->node()->name : "?") +
                   "\" failed: " + e.what());
      } catch (...) {
        Log::Error("Routine failed with an unknown exception");
      }
    }
  }
  // Also removes a routine that was stopped during its own segment, which StopRoutine had to leave
  // in the list.
  if (state->finished || state->stopped)
    std::erase_if(_routines, [&](const std::shared_ptr<RoutineState>& s) { return s.get() == state.get(); });
}

void Engine::StopRoutine(const RoutineHandle& handle) {
  auto state = handle.State();
  if (!state || state->finished || state->stopped) return;
  state->stopped = true;
  // A running coroutine must not be destroyed, so one that stops itself stays listed until it
  // suspends.
  if (!state->running)
    std::erase_if(_routines, [&](const std::shared_ptr<RoutineState>& s) { return s.get() == state.get(); });
}

void Engine::StopAllRoutines(Behaviour* owner) {
  // Releasing a frame runs the destructors of its locals, which may call back into the engine.
  // These extra references put that off until erase_if is done with the list.
  std::vector<std::shared_ptr<RoutineState>> stopped;
  for (auto& s : _routines)
    if (s->owner == owner && !s->finished && !s->stopped) {
      s->stopped = true;
      stopped.push_back(s);
    }
  std::erase_if(_routines, [](const std::shared_ptr<RoutineState>& s) { return s->stopped && !s->running; });
  // `stopped` releases the frames here, after the list no longer holds them.
}

void Engine::RunRoutines(bool endOfFrame) {
  if (_routines.empty()) return;
  // The copy keeps each routine alive during the pass and leaves out those started by it, whose
  // first segment has already run.
  auto snapshot = _routines;
  uint64_t frame = _time.frameCount;
  for (auto& state : snapshot) {
    if (state->finished || state->stopped) continue;
    if (state->owner && state->owner->_destroyed) {
      state->stopped = true;
      continue;
    }
    bool ready = false;
    switch (state->wait) {
      // ResumeRoutine sets None before it resumes, so a Tick nested in a routine does not resume
      // that same routine.
      case RoutineWait::None: ready = false; break;
      case RoutineWait::NextFrame: ready = !endOfFrame && frame > state->waitFrame; break;
      // A wait set during Update of frame 10 ends in the end-of-frame pass of frame 10. One set
      // inside that pass ends in frame 11, so a routine waiting in a loop runs once per frame.
      case RoutineWait::EndOfFrame:
        ready = endOfFrame && (state->waitFrame < frame || (state->waitFrame == frame && !state->waitSetDuringEndOfFrame));
        break;
      // The frame test makes even a wait of zero seconds last until the next frame.
      case RoutineWait::GameSeconds: ready = !endOfFrame && frame > state->waitFrame && _time.time >= state->until - 1e-9; break;
      case RoutineWait::RealSeconds:
        ready = !endOfFrame && frame > state->waitFrame && _clock->Now() >= state->until - 1e-9;
        break;
      case RoutineWait::Predicate:
        if (!endOfFrame && frame > state->waitFrame) {
          try {
            ready = state->predicate && state->predicate();
          } catch (const std::exception& e) {
            Log::Error(std::string("Routine wait condition failed: ") + e.what());
            state->stopped = true;
          }
        }
        break;
    }
    if (ready) ResumeRoutine(state);
  }
  std::erase_if(_routines, [](const std::shared_ptr<RoutineState>& s) { return (s->finished || s->stopped) && !s->running; });
}

// ---------------------------------------------------------------- invocations

void Engine::AddInvoke(Behaviour* owner, const std::string& name, double delay, double rate, std::function<void()> fn) {
  if (!owner || owner->_destroyed) return;
  _invocations.push_back({owner, owner->Life(), name, _time.time + std::max(0.0, delay), std::max(0.0, rate),
                          _time.frameCount, std::move(fn)});
}

void Engine::CancelInvoke(Behaviour* owner, const std::string* name) {
  // Only marked here, because RunInvocations may be walking the vector; it erases them when its
  // loop is done.
  for (auto& inv : _invocations)
    if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string& name) const {
  for (auto& inv : _invocations)
    if (inv.owner == owner && inv.name == name && !inv.cancelled && inv.life->alive) return true;
  return false;
}

void Engine::RunInvocations() {
  // Calls added by a callback lie beyond this count and wait for a later frame.
  size_t n = _invocations.size();
  for (size_t i = 0; i < n; ++i) {
    Invocation& inv = _invocations[i];
    if (inv.cancelled || !inv.life->alive) continue;
    // A call does not run in the frame that added it, even with a delay of 0.
    if (inv.frameAdded >= _time.frameCount || _time.time < inv.due - 1e-9) continue;
    // Counted from the due time and not from now, so lateness does not add up: due at 1.0 with a
    // rate of 0.5 and run at 1.02, it is next due at 1.5. It runs at most once per pass. A single
    // call is cancelled before it runs, so IsInvoking is already false inside it.
    if (inv.rate > 0.0) inv.due += inv.rate;
    else inv.cancelled = true;
    auto fn = inv.fn;  // the vector may grow inside the call
    Behaviour* owner = inv.owner;
    SafeCall(owner, "Invoke", fn);
  }
  std::erase_if(_invocations, [](const Invocation& inv) { return inv.cancelled || !inv.life->alive; });
}

// ---------------------------------------------------------------- application notifications

void Engine::SendApplicationPause(bool paused) {
  // Reaches only started behaviours that are active and enabled, and does so before the
  // engine-wide event is raised.
  ForEachBehaviour([paused](Behaviour* b) { SafeCall(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); }); });
  onApplicationPause.Raise(paused);
}

void Engine::SendApplicationFocus(bool focused) {
  ForEachBehaviour([focused](Behaviour* b) { SafeCall(b, "OnApplicationFocus", [b, focused] { b->OnApplicationFocus(focused); }); });
  onApplicationFocus.Raise(focused);
}

void Engine::SendApplicationQuit() {
  ForEachBehaviour([](Behaviour* b) { SafeCall(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); }); });
  onApplicationQuit.Raise();
}

}  // namespace engine
