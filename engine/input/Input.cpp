/*
 * Collects raw key and pointer events in queues and turns them into per-frame state once per
 * frame, in the Input phase. BeginFrame resets the pressed and released marks, replays the keys,
 * then replays the pointer events and offers each one to the handlers. Held keys and the held
 * button persist between frames, and axis values stay until they are set again.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

Input::Input(Engine& engine) : _engine(engine) {
  _phaseId = engine.AddPhaseCallback(FramePhase::Input, -1000, [this] { BeginFrame(); });
}

// The phase callback captures this, so it must be gone before the object is.
Input::~Input() { _engine.RemovePhaseCallback(_phaseId); }

Input& Input::Current() { return Engine::Current().Service<Input>(); }

void Input::QueuePointer(const PointerEvent& event) { _queue.push_back(event); }

void Input::QueueTap(glm::vec2 screenPosition) {
  // Both events land in one frame, so down and up read true together while held reads false.
  _queue.push_back({0, PointerPhase::Down, screenPosition});
  _queue.push_back({0, PointerPhase::Up, screenPosition});
}

void Input::QueueKey(KeyCode key, bool down) { _keyQueue.emplace_back(key, down); }

void Input::SetAxis(const std::string& name, float value) { _axes[name] = value; }

namespace {
std::atomic<uint64_t> screenCounter{1};
}

void Input::SetScreenSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // An unchanged size leaves the epoch alone, so layout caches stay valid.
  if (width == _screenWidth && height == _screenHeight) return;
  _screenWidth = width;
  _screenHeight = height;
  screenCounter.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Input::screenEpoch() { return screenCounter.load(std::memory_order_relaxed); }

bool Input::GetKeyDown(KeyCode key) const { return _down.count(key) > 0; }
bool Input::GetKey(KeyCode key) const { return _held.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) const { return _up.count(key) > 0; }

float Input::StickAxisValue(int raw) {
  constexpr float kDeadZone = 0.2f;
  float value = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
  // At half tilt, 0.5 becomes (0.5 - 0.2) / 0.8 = 0.375, with the sign restored afterwards.
  if (std::fabs(value) < kDeadZone) return 0.0f;
  // Rescaled so the value still starts near 0 at the edge of the dead zone and reaches 1 at full tilt.
  return std::copysign((std::fabs(value) - kDeadZone) / (1.0f - kDeadZone), value);
}

float Input::KeyAxis(const std::string& name) const {
  auto held = [this](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
  if (name == "Horizontal") return held(KeyCode::RightArrow, KeyCode::D) - held(KeyCode::LeftArrow, KeyCode::A);
  if (name == "Vertical") return held(KeyCode::UpArrow, KeyCode::W) - held(KeyCode::DownArrow, KeyCode::S);
  return 0.0f;
}

float Input::GetAxis(const std::string& name) const {
  auto it = _axes.find(name);
  float fed = it == _axes.end() ? 0.0f : it->second;
  // A stick at 0.7 plus a held D key sums to 1.7 and is clamped to 1.
  return std::clamp(fed + KeyAxis(name), -1.0f, 1.0f);
}

bool Input::GetMouseButtonDown(int button) const { return button == 0 && _mouseDown; }
bool Input::GetMouseButton(int button) const { return button == 0 && _mouseHeld; }
bool Input::GetMouseButtonUp(int button) const { return button == 0 && _mouseUp; }

int Input::AddPointerHandler(int priority, PointerHandler handler) {
  int id = _nextHandler++;
  _handlers.push_back({id, priority, std::move(handler)});
  // The stable sort keeps registration order among handlers of equal priority.
  std::stable_sort(_handlers.begin(), _handlers.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
  return id;
}

void Input::RemovePointerHandler(int id) {
  std::erase_if(_handlers, [id](const Handler& h) { return h.id == id; });
}

void Input::BeginFrame() {
  _down.clear();
  _up.clear();
  _mouseDown = _mouseUp = false;
  while (!_keyQueue.empty()) {
    auto [key, down] = _keyQueue.front();
    _keyQueue.pop_front();
    if (down) {
      // A repeated down event for a key already held is not a new press.
      if (!_held.count(key)) _down.insert(key);
      _held.insert(key);
    } else {
      _held.erase(key);
      _up.insert(key);
    }
  }
  // The queue is emptied before any handler runs, so events queued by a handler wait for the next
  // frame.
  _frameEvents.assign(_queue.begin(), _queue.end());
  _queue.clear();
  for (const auto& event : _frameEvents) {
    _mousePosition = event.position;
    if (event.phase == PointerPhase::Down) {
      _mouseDown = true;
      _mouseHeld = true;
    } else if (event.phase == PointerPhase::Up) {
      _mouseUp = true;
      _mouseHeld = false;
    }
    // Iterating over a copy lets a handler add or remove handlers; the change applies from the
    // next event.
    auto handlers = _handlers;
    for (auto& h : handlers)
      if (h.fn(event)) break;
  }
}

}  // namespace engine
