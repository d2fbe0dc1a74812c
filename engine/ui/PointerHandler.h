#pragma once
#include <glm/glm.hpp>

namespace engine {

// One pointer's state as the UI sees it during a press (screen pixels, y up).
struct PointerEventData {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};  // movement since the previous event of this pointer
};

// Implemented by UI components that react to taps and drags. The tap router sends the press, release and
// click to the nearest component above the tapped element that wants clicks, and drags to the nearest
// one that wants drags (a button inside a scroll view: the button is pressed; once the pointer moves past
// the drag threshold the scroll view takes over and the button's press is cancelled without a click).
class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual bool WantsClick() const { return false; }
  virtual bool WantsDrag() const { return false; }
  virtual void OnPointerDown(const PointerEventData& data) {}
  virtual void OnPointerUp(const PointerEventData& data) {}
  virtual void OnPointerClick(const PointerEventData& data) {}
  virtual void OnBeginDrag(const PointerEventData& data) {}
  virtual void OnDrag(const PointerEventData& data) {}
  virtual void OnEndDrag(const PointerEventData& data) {}
};

}  // namespace engine
