#pragma once
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Behaviour;
class Canvas;
class Graphic;
class LayoutGroup;
class Node;
class UiDrawList;
struct PointerEvent;

// The UI's per-engine service: the registry of enabled canvases, layout, hit-testing, tap routing and the
// hand-over of every visible canvas to the renderer. Everything works headless (no renderer needed).
//
// Tap routing, for each pointer event of the frame (Input phase):
//  1. UI (pointer handler of priority POINTER_PRIORITY, before anything else): the topmost raycast target
//     under the pointer over all listening canvases (enabled GraphicRaycaster) - higher renderOrder first,
//     then later in drawing order - takes the event. The press goes to the nearest component above it that
//     wants clicks, the drag to the nearest that wants drags (see IPointerHandler); a release on the same
//     component clicks it. A target that is not interactable swallows the tap without effect.
//  2. 3D (priority WORLD_POINTER_PRIORITY): with no UI element under the pointer, the world picker (a ray
//     from the main camera into the physics scene) finds a collider; its node's behaviours get OnMouseDown,
//     and OnMouseUpAsButton when the release lands on the same node.
class UiSystem final : public EngineService {
 public:
  static constexpr int POINTER_PRIORITY = -100;
  static constexpr int WORLD_POINTER_PRIORITY = 100;
  // Finds the node of the 3D collider under a screen point, or null.
  using WorldPicker = std::function<Node*(glm::vec2 screenPoint)>;

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  // The current engine's UI service (made on first use).
  static UiSystem& Current();
  static UiSystem* TryCurrent();

  // --- canvases (called by Canvas)
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  // Enabled sorting-root canvases in drawing order (bottom first).
  std::vector<Canvas*> SortedCanvases() const;

  // --- hit testing
  struct Hit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
  };
  // Every raycast target under the point on listening canvases, topmost first.
  std::vector<Hit> RaycastAll(glm::vec2 screenPoint);
  // The topmost raycast target under the point, or null.
  Graphic* RaycastTop(glm::vec2 screenPoint);
  // Is a UI element (of a listening canvas) under the point / under the pointer now?
  bool IsPointerOverUi(glm::vec2 screenPoint);
  bool IsPointerOverUi();
  // The component that a tap at the point would click (nearest click handler above the top target), or
  // null; whether it is interactable is its own business.
  Behaviour* ClickTargetAt(glm::vec2 screenPoint);

  // --- routing
  bool HandleUiPointer(const PointerEvent& event);
  bool HandleWorldPointer(const PointerEvent& event);
  void SetWorldPicker(WorldPicker picker) { _worldPicker = std::move(picker); }
  // Screen pixels the pointer must move before a press turns into a drag.
  float dragThreshold = 10.0f;

  // --- layout and drawing
  // Arranges every layout group of every enabled canvas (children first).
  void RebuildLayouts();
  // Appends every visible canvas's elements, in drawing order.
  void Populate(UiDrawList& list);

  // Visits the drawn elements of one sorting-root canvas in drawing order, with the clip rectangle (screen
  // pixels) of the masks above each, and calls enter/leave around masked subtrees.
  struct Visitor {
    std::function<void(Graphic*, const std::optional<UiRect>& clip)> graphic;
    std::function<void(const UiRect& clip)> enterMask;
    std::function<void()> leaveMask;
  };
  void VisitCanvas(Canvas* canvas, const Visitor& visitor);

 private:
  struct PointerState {
    bool uiDown = false;
    Ref<Behaviour> press;
    Ref<Behaviour> drag;
    bool dragging = false;
    bool eligibleForClick = false;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    Ref<Node> worldPress;
  };
  Behaviour* FindHandler(Node* from, Canvas* canvas, bool click) const;
  PointerEventData MakeData(const PointerState& state, int pointerId, glm::vec2 position) const;

  Engine& _engine;
  struct Entry {
    Ref<Canvas> canvas;
    uint64_t sequence;
  };
  std::vector<Entry> _canvases;
  uint64_t _nextSequence = 1;
  std::map<int, PointerState> _pointers;
  WorldPicker _worldPicker;
  int _uiHandler = 0;
  int _worldHandler = 0;
  int _renderPhase = 0;
  // The enabled layout groups of each canvas (children first), valid while Node::structureEpoch() stays.
  std::vector<std::pair<const Canvas*, std::vector<LayoutGroup*>>> _layouts;
  uint64_t _layoutsEpoch = 0;
  std::vector<LayoutGroup*> _layoutScratch;  // reused by RebuildLayouts (a nested call takes a fresh one)
};

}  // namespace engine
