#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"

namespace engine {

// Keys the game reads (escape is the back key on phones).
enum class KeyCode { None, Escape, Space, Return, F11, F12, LeftAlt, RightAlt, Backspace, Tab,
                     Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
                     A, D, S, W, LeftArrow, RightArrow, UpArrow, DownArrow };

enum class PointerPhase { Down, Move, Up };

// One pointer (mouse or touch) event in screen pixels, origin at the bottom-left (y up).
struct PointerEvent {
  int pointerId = 0;
  PointerPhase phase = PointerPhase::Down;
  glm::vec2 position{0.0f};
};

// Per-engine input state, fed by the platform (SDL events in play, a scripted tap list headless) and read
// in the Input phase of the frame. Events queued before a frame are delivered in that frame's Input phase
// (tap routing: UI first, then 3D colliders).
class Input final : public EngineService {
 public:
  explicit Input(Engine& engine);
  ~Input() override;

  // --- feeding (platform side)
  void QueuePointer(const PointerEvent& event);
  // A whole tap (down then up at the same place) delivered in one frame.
  void QueueTap(glm::vec2 screenPosition);
  void QueueKey(KeyCode key, bool down);
  // The platform's value of a named axis (a gamepad stick, a script). "Horizontal" and "Vertical" also
  // follow the held arrow keys and WASD: GetAxis adds the keys to this value and clamps to [-1, 1].
  void SetAxis(const std::string& name, float value);
  // A gamepad stick reading (-32768..32767) as an axis value in [-1, 1], with a dead zone round the rest
  // position so a worn stick does not walk the figure.
  static float StickAxisValue(int raw);
  // Screen size in pixels (the window's drawable size; headless: set by the run).
  void SetScreenSize(int width, int height);

  // --- reading (game side)
  static Input& Current();
  bool GetKeyDown(KeyCode key) const;  // pressed this frame
  bool GetKey(KeyCode key) const;      // held
  bool GetKeyUp(KeyCode key) const;
  float GetAxis(const std::string& name) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  glm::vec2 mousePosition() const { return _mousePosition; }
  int screenWidth() const { return _screenWidth; }
  int screenHeight() const { return _screenHeight; }
  // Grows whenever any input service's screen size changes (caches of screen layout compare it).
  static uint64_t screenEpoch();
  // Pointer events of this frame, in order.
  const std::vector<PointerEvent>& pointerEvents() const { return _frameEvents; }

  // Tap routing hooks: handlers run in the Input phase for each pointer event of the frame, in priority
  // order; a handler returns true when it consumed the event (UI before the 3D collider ray).
  using PointerHandler = std::function<bool(const PointerEvent&)>;
  int AddPointerHandler(int priority, PointerHandler handler);
  void RemovePointerHandler(int id);

 private:
  void BeginFrame();
  float KeyAxis(const std::string& name) const;
  Engine& _engine;
  int _phaseId = 0;
  std::deque<PointerEvent> _queue;
  std::vector<PointerEvent> _frameEvents;
  std::deque<std::pair<KeyCode, bool>> _keyQueue;
  std::set<KeyCode> _held, _down, _up;
  bool _mouseHeld = false, _mouseDown = false, _mouseUp = false;
  std::map<std::string, float> _axes;
  glm::vec2 _mousePosition{0.0f};
  int _screenWidth = 720, _screenHeight = 1280;
  struct Handler {
    int id;
    int priority;
    PointerHandler fn;
  };
  std::vector<Handler> _handlers;
  int _nextHandler = 1;
};

}  // namespace engine
