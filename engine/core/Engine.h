#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

class Node;
class Component;
class Behaviour;
class Object;
class Scene;
class SceneManager;
class Resources;

// Places in the frame where engine systems (physics, input, tweens, animation, rendering ...) hook in.
enum class FramePhase {
  FixedStep,   // after FixedUpdate of all behaviours, once per fixed step (physics step, contact dispatch)
  Input,       // pointer and key events, tap routing
  AfterUpdate, // after Update, routines and invocations: tweens
  Animation,   // animation
  Render,      // after LateUpdate
  EndOfFrame,  // after end-of-frame routines, before deferred destroys and scene loads
};

// A long-lived per-engine service (physics world, renderer, UI router ...). Made on first use by
// Engine::Service<T>(), destroyed after every node when the engine goes away, in reverse creation order.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

struct EngineOptions {
  std::unique_ptr<Clock> clock;  // null: a VirtualClock (tests, headless)
  std::string assetsDir;         // empty: the installed content, or the source tree's in a development build
  std::string dataDir;           // store, logs and outputs; empty: a fresh temporary folder
  bool headless = true;          // no window; the null renderer
  bool scratchStore = false;     // the store in dataDir is removed after the run: written without syncs
};

// The engine: owns the scenes, the objects, the services and the frame loop. One engine is current at a
// time (Engine::Current()); tests make a fresh one each.
//
// One frame (Tick):
//  1. advance time (scaled delta capped by maximumDeltaTime; unscaled; frame count);
//  2. pending Starts; fixed steps while the accumulator holds fixedDeltaTime: FixedUpdate of all, then the
//     FixedStep phase (physics step and contact callbacks); time scale 0 runs none;
//  3. Input phase;
//  4. pending Starts; Update of all; routines due this frame; delayed invocations due;
//  5. AfterUpdate phase (tweens), Animation phase;
//  6. LateUpdate of all;
//  7. Render phase;
//  8. end-of-frame routines; EndOfFrame phase; deferred destroys; pending scene load.
class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  // Runs one frame at the clock's current time.
  void Tick();
  // Virtual clock only: advance by 1/fps and tick, n times.
  void RunFrames(int frames, double fps = 60.0);
  // Drops the part of a fixed step that game time has accumulated: the next fixed step comes a whole
  // step of game time from now. A replay that starts here plays the same whatever ran before it.
  void ResetFixedStepPhase() { _fixedAccumulator = 0.0; }
  // Virtual clock only: run frames at fps until `seconds` of real time have passed.
  void RunFor(double seconds, double fps = 60.0);
  // Virtual clock only: run frames until pred() holds or maxSeconds passed; returns whether it held.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds, double fps = 60.0);

  Clock& clock() { return *_clock; }
  VirtualClock* virtualClock() { return _virtualClock; }
  TimeState& time() { return _time; }
  const EngineOptions& options() const { return _options; }
  const ProjectSettings& settings() const { return _settings; }
  const std::string& assetsDir() const { return _options.assetsDir; }
  const std::string& dataDir() const { return _options.dataDir; }
  bool headless() const { return _options.headless; }
  bool scratchStore() const { return _options.scratchStore; }
  bool quitRequested() const { return _quitRequested; }
  void RequestQuit() { _quitRequested = true; }

  SceneManager& scenes() { return *_scenes; }
  Resources& resources() { return *_resources; }
  // The scene new root nodes go to.
  Scene& activeScene();
  Scene& persistentScene() { return *_persistent; }

  // Per-engine service of type T (T must be constructible from Engine&), made on first use.
  template <class T>
  T& Service() {
    if (T* known = TryService<T>()) return *known;
    auto service = std::make_unique<T>(*this);
    T* raw = service.get();
    _serviceIndex[std::type_index(typeid(T))] = raw;
    _serviceByAddress.push_back({&typeid(T), raw});
    _services.push_back(std::move(service));
    ++_servicesVersion;
    return *raw;
  }
  template <class T>
  T* TryService() {
    // Services are looked up many times a frame (every rigidbody call asks for the physics world): each
    // thread remembers its last answer per type, valid while this engine's services read the same.
    struct Remembered {
      uint64_t engine = 0, version = 0;
      T* service = nullptr;
    };
    thread_local Remembered last;
    if (last.engine == _instanceId && last.version == _servicesVersion) return last.service;
    T* found = nullptr;
    // First by the type_info's address (no name compares).
    for (const ServiceEntry& e : _serviceByAddress)
      if (e.type == &typeid(T)) {
        found = static_cast<T*>(e.service);
        break;
      }
    if (!found) {
      auto it = _serviceIndex.find(std::type_index(typeid(T)));
      if (it != _serviceIndex.end()) found = static_cast<T*>(it->second);
    }
    last = {_instanceId, _servicesVersion, found};
    return found;
  }

  // Hooks a callback into a phase; lower priority runs first. Returns an id for RemovePhaseCallback.
  // `section` is where a profile counts its time (by default: FixedStep physics, Render rendering,
  // the rest components).
  int AddPhaseCallback(FramePhase phase, int priority, std::function<void()> callback,
                       ProfileSection section = ProfileSection::Count);
  void RemovePhaseCallback(int id);

  // Application notifications, delivered to every behaviour (OnApplicationPause/Focus/Quit).
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void SendApplicationQuit();
  Event<bool> onApplicationPause;
  Event<bool> onApplicationFocus;
  Event<> onApplicationQuit;

  // --- object lifetime (used through the free functions below)
  void Destroy(Object* object, double delaySeconds = 0.0);
  void DestroyImmediate(Object* object);

  // Builds a whole subtree without running creation steps, then runs them in tree pre-order (components
  // in order, classes by execution order) for the parts that are active. Nested builds are allowed.
  void BeginBuild();
  void EndBuild(Node* builtRoot);
  bool building() const { return _buildDepth > 0; }

  uint64_t frameCount() const { return _time.frameCount; }
  // True while behaviours made or enabled so far wait for their Start (it runs at the next frame's start):
  // a scene that is still placing objects, as a just-loaded one does over its first frames.
  bool startsPending() const { return !_startQueue.empty(); }
  // Times every frame into `profile` (null: stop). The profile must outlive its attachment.
  void SetProfile(FrameProfile* profile) { _profile = profile; }

 private:
  // The hooks of the object model (nodes, behaviours, routines, engine-local slots) are reached only
  // through engine/core/EngineInternal.h, which no file outside engine/core includes.
  friend class EngineInternal;
  template <class T>
  friend class EngineLocal;

  void* LocalSlot(const void* key, std::shared_ptr<void> (*make)());
  void OnComponentAttached(Component* component);
  void OnNodeActivated(Node* node);
  void OnNodeDeactivated(Node* node);
  void OnBehaviourEnabledChanged(Behaviour* behaviour);
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines(Behaviour* owner);
  void AddInvoke(Behaviour* owner, const std::string& name, double delay, double rate, std::function<void()> fn);
  void CancelInvoke(Behaviour* owner, const std::string* name);
  bool IsInvoking(const Behaviour* owner, const std::string& name) const;

  struct Invocation {
    Behaviour* owner;
    std::shared_ptr<LifeToken> life;
    std::string name;
    double due;
    double rate;  // 0: once
    uint64_t frameAdded;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct PhaseCallback {
    int id;
    int priority;
    std::function<void()> fn;
    ProfileSection section;
  };

  void RunStarts();
  void MergeAdded();
  // Calls f on every started, active and enabled behaviour in execution order, skipping those whose
  // class leaves the call `passive` (a Behaviour::PASSIVE_* bit) empty.
  template <class F>
  void ForEachBehaviour(F&& f, uint8_t passive = 0);
  // The Behaviour::PASSIVE_* bit of _callers[i].
  static uint8_t CallerBit(size_t i);
  void RebuildCallers();
  void RunRoutines(bool endOfFrame);
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  void RunInvocations();
  void RunPhase(FramePhase phase);
  void FlushDestroys();
  void DestroyNow(Object* object);
  void DestroyNodeTree(Node* node);
  void DestroyComponentNow(Component* component, bool detach);
  void Awaken(Component* component);
  void DeliverEnable(Behaviour* b);
  void DeliverDisable(Behaviour* b);
  void ActivateSubtree(Node* node);
  void DestroyAllObjects();

  EngineOptions _options;
  ProjectSettings _settings;
  bool _ownsDataDir = false;
  bool _shuttingDown = false;
  std::unique_ptr<Clock> _clock;
  VirtualClock* _virtualClock = nullptr;
  TimeState _time;
  double _lastClock = 0.0;
  double _fixedAccumulator = 0.0;
  bool _quitRequested = false;
  bool _inEndOfFramePass = false;
  int _buildDepth = 0;
  std::vector<Component*> _pendingAwake;

  std::unique_ptr<Scene> _persistent;
  std::unique_ptr<SceneManager> _scenes;
  std::unique_ptr<Resources> _resources;

  std::vector<Behaviour*> _behaviours;  // sorted by execution order, then creation
  // Per frame call (fixed update, update, late update): the started behaviours of _behaviours, in the same
  // order, whose class is not yet known to leave that call empty (remade from _behaviours before a pass
  // after a start; those found passive or destroyed drop out at the end of the frame), so a pass visits
  // only the behaviours that do something in it, and none of the many that never started (inactive UI).
  std::array<std::vector<Behaviour*>, 3> _callers;
  bool _callersStale = false;
  std::vector<Behaviour*> _added;
  bool _behavioursDirty = false;
  std::vector<Behaviour*> _startQueue;

  std::vector<std::shared_ptr<RoutineState>> _routines;
  uint64_t _nextRoutineId = 1;
  std::vector<Invocation> _invocations;

  std::map<FramePhase, std::vector<PhaseCallback>> _phases;
  int _nextPhaseId = 1;
  std::vector<PhaseCallback> _phaseScratch;  // the running phase's snapshot (reused, no per-frame allocation)
  FrameProfile* _profile = nullptr;

  struct PendingDestroy {
    Object* object;
    std::shared_ptr<LifeToken> life;
    double due;
  };
  std::vector<PendingDestroy> _destroyQueue;
  std::vector<std::unique_ptr<Object>> _graveyard;  // destroyed objects, freed at the end of the frame

  std::vector<std::unique_ptr<EngineService>> _services;
  std::map<std::type_index, void*> _serviceIndex;
  struct ServiceEntry {
    const std::type_info* type;
    void* service;
  };
  std::vector<ServiceEntry> _serviceByAddress;  // the same services by the address they were made under
  uint64_t _instanceId;           // unique among the engines of the process (never reused)
  uint64_t _servicesVersion = 1;  // grows whenever the services change

  std::recursive_mutex _localsMutex;  // a value's constructor may ask for another
  std::map<const void*, std::shared_ptr<void>> _locals;
};

// Destroys a node (with its subtree) or a component at the end of the frame (or after delaySeconds).
void Destroy(Object* object, double delaySeconds = 0.0);
// Destroys at once: OnDisable/OnDestroy run inside this call and every Ref reads null afterwards.
void DestroyImmediate(Object* object);

}  // namespace engine
