/*
 * Takes the registered canvases through layout, drawing and pointer routing. SortedCanvases gives
 * one order, bottom first; Populate follows it and RaycastAll walks it backwards, so what is drawn
 * last is hit first. Both go through VisitCanvas and so agree on masks and nested canvases. The UI
 * and world pointer handlers each return whether they took the event, and they share one
 * PointerState per pointer id from press to release. Layouts have to be arranged before hits are
 * tested: routing and ClickTargetAt do so themselves, while RaycastAll leaves it to its caller.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cfloat>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {
// With no clip yet the result is b itself. Disjoint rectangles give an empty one instead of a
// negative size: x ranges 0..10 and 20..30 yield min 20 and max 10, then max is raised to 20 and
// the width is 0.
std::optional<UiRect> Intersect(const std::optional<UiRect>& a, const UiRect& b) {
  if (!a) return b;
  glm::vec2 mn = glm::max(a->min(), b.min()), mx = glm::min(a->max(), b.max());
  mx = glm::max(mx, mn);
  return UiRect::FromMinMax(mn, mx);
}

// Takes the axis-aligned box around the corners, so a rotated mask clips to its bounding box and
// not to its turned outline.
UiRect ScreenBounds(const RectTransform* rt) {
  glm::vec2 mn(FLT_MAX), mx(-FLT_MAX);
  for (auto& c : rt->GetWorldCorners()) {
    mn = glm::min(mn, glm::vec2(c));
    mx = glm::max(mx, glm::vec2(c));
  }
  return UiRect::FromMinMax(mn, mx);
}

bool HasListeningRaycaster(const Canvas* canvas) {
  for (auto* r : canvas->node()->GetComponents<GraphicRaycaster>())
    if (r->enabled()) return true;
  return false;
}

// Another canvas that draws on its own (its subtree is visited separately).
bool IsSeparateCanvas(const Node* node, const Canvas* owner) {
  for (auto* c : node->GetComponents<Canvas>())
    if (c != owner && c->enabled() && c->overrideSorting) return true;
  return false;
}

// A throwing tap handler is logged and the remaining events of the frame still get routed.
template <class F>
void Shielded(const Object* target, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    std::string name;
    if (auto* c = dynamic_cast<const Component*>(target)) name = c->TypeName() + " on \"" + c->node()->name + "\"";
    else if (auto* n = dynamic_cast<const Node*>(target)) name = "\"" + n->name + "\"";
    Log::Error(std::string("UI: exception in ") + what + " of " + name + ": " + e.what());
  }
}

// Nothing runs while the groups are collected, so the children are walked in place (no copies).
void CollectLayouts(const Node* node, std::vector<LayoutGroup*>& out) {
  if (!node->activeSelf()) return;
  for (size_t i = 0, n = node->childCount(); i < n; ++i) CollectLayouts(node->GetChild(i), out);
  for (auto* g : node->GetComponents<LayoutGroup>())
    if (g->enabled()) out.push_back(g);
}
}  // namespace

// The collider under a screen point: a ray from the main camera into the physics scene.
static Node* PickWithMainCamera(glm::vec2 screenPoint) {
  Camera* camera = Camera::main();
  if (!camera) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit)) return nullptr;
  return hit.node();
}

UiSystem::UiSystem(Engine& engine) : _engine(engine), _worldPicker(PickWithMainCamera) {
  auto& input = engine.Service<Input>();
  // Every visible canvas goes to the renderer's UI list before it draws.
  // Headless (no GPU) nothing would draw the list: only the layouts are arranged, as a drawn frame would,
  // so positions read by the game are the same with and without rendering.
  _renderPhase = engine.AddPhaseCallback(
      FramePhase::Render, RenderSystem::UI_FILL_PRIORITY,
      [this] {
        // Looked up on each call, so a renderer that appears after this service was made is still
        // used.
        auto* renderer = _engine.TryService<RenderSystem>();
        if (renderer && renderer->gpu()) Populate(renderer->uiDrawList());
        else RebuildLayouts();
      },
      ProfileSection::Ui);
  _uiHandler = input.AddPointerHandler(POINTER_PRIORITY, [this](const PointerEvent& e) { return HandleUiPointer(e); });
  _worldHandler =
      input.AddPointerHandler(WORLD_POINTER_PRIORITY, [this](const PointerEvent& e) { return HandleWorldPointer(e); });
}

// The callbacks capture this, so they must be removed before the object goes away. A missing input
// service only skips its part.
UiSystem::~UiSystem() {
  if (auto* input = _engine.TryService<Input>()) {
    input->RemovePointerHandler(_uiHandler);
    input->RemovePointerHandler(_worldHandler);
  }
  if (_renderPhase) _engine.RemovePhaseCallback(_renderPhase);
}

UiSystem& UiSystem::Current() { return Engine::Current().Service<UiSystem>(); }

UiSystem* UiSystem::TryCurrent() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->TryService<UiSystem>() : nullptr;
}

void UiSystem::Register(Canvas* canvas) {
  // Removing first keeps one entry per canvas, and registering again records its current
  // enableSequence.
  Unregister(canvas);
  _canvases.push_back({Ref<Canvas>(canvas), canvas->enableSequence()});
}

void UiSystem::Unregister(Canvas* canvas) {
  // Entries whose canvas no longer exists are swept out on the same pass.
  std::erase_if(_canvases, [canvas](const Entry& e) { return !e.canvas || e.canvas.Get() == canvas; });
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  std::vector<std::pair<const Entry*, Canvas*>> live;
  for (auto& e : _canvases) {
    Canvas* c = e.canvas.Get();
    if (c && c->isActiveAndEnabled() && c->isSortingRoot()) live.push_back({&e, c});
  }
  // The lower sortingOrder draws first and the sequence breaks ties: (order 0, sequence 5), (1,
  // 1), (0, 2) come out as (0, 2), (0, 5), (1, 1).
  std::stable_sort(live.begin(), live.end(), [](auto& a, auto& b) {
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first->sequence < b.first->sequence;
  });
  std::vector<Canvas*> out;
  for (auto& [e, c] : live) out.push_back(c);
  return out;
}

// Walks depth first: a node's own graphics, then its children in order, so children draw over
// their parent. The clip is passed by value, so a mask narrows it for its own subtree and not for
// siblings. An inactive node or a separate canvas ends its branch.
void UiSystem::VisitCanvas(Canvas* canvas, const Visitor& visitor) {
  std::function<void(Node*, std::optional<UiRect>)> walk = [&](Node* node, std::optional<UiRect> clip) {
    if (!node->activeSelf()) return;
    if (node != canvas->node() && IsSeparateCanvas(node, canvas)) return;
    bool masked = false;
    for (auto* mask : node->GetComponents<RectMask2D>()) {
      if (!mask->enabled()) continue;
      if (auto* rt = node->GetComponent<RectTransform>()) {
        UiRect bounds = ScreenBounds(rt);
        // Happens before the node's graphics are visited, so a mask also clips graphics on its own
        // node. enterMask receives the rectangle already combined with the outer masks.
        clip = Intersect(clip, bounds);
        masked = true;
        if (visitor.enterMask) visitor.enterMask(*clip);
      }
      // The first enabled mask of a node is the one that counts, which keeps one leaveMask for one
      // enterMask.
      break;
    }
    for (auto* g : node->GetComponents<Graphic>())
      if (g->enabled() && visitor.graphic) visitor.graphic(g, clip);
    for (Node* child : node->children()) walk(child, clip);
    if (masked && visitor.leaveMask) visitor.leaveMask();
  };
  walk(canvas->node(), std::nullopt);
}

// Targets are gathered in drawing order and reversed, both within a canvas and across canvases. If
// the bottom canvas draws p, q and the top one r, s, the result is s, r, q, p.
std::vector<UiSystem::Hit> UiSystem::RaycastAll(glm::vec2 screenPoint) {
  std::vector<Hit> hits;
  auto canvases = SortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    if (!HasListeningRaycaster(canvas)) continue;
    std::vector<Graphic*> inCanvas;
    Visitor v;
    v.graphic = [&](Graphic* g, const std::optional<UiRect>& clip) {
      if (!g->raycastTarget) return;
      if (clip && !clip->Contains(screenPoint)) return;
      if (!CanvasGroup::AllowsRaycasts(g->node())) return;
      if (g->HitTest(screenPoint)) inCanvas.push_back(g);
    };
    VisitCanvas(canvas, v);
    for (auto g = inCanvas.rbegin(); g != inCanvas.rend(); ++g) hits.push_back({*g, canvas});
  }
  return hits;
}

Graphic* UiSystem::RaycastTop(glm::vec2 screenPoint) {
  auto hits = RaycastAll(screenPoint);
  return hits.empty() ? nullptr : hits.front().graphic;
}

bool UiSystem::IsPointerOverUi(glm::vec2 screenPoint) { return RaycastTop(screenPoint) != nullptr; }

bool UiSystem::IsPointerOverUi() { return IsPointerOverUi(_engine.Service<Input>().mousePosition()); }

// Climbs from the hit node up to and including the canvas's node and returns the first match, so a
// press on a child graphic reaches the handler on its parent. Disabled handlers are passed over
// and the climb goes on. With a null canvas it runs to the root.
Behaviour* UiSystem::FindHandler(Node* from, Canvas* canvas, bool click) const {
  for (Node* n = from; n; n = n->parent()) {
    for (Component* c : n->components()) {
      auto* b = dynamic_cast<Behaviour*>(c);
      auto* h = dynamic_cast<IPointerHandler*>(c);
      if (!b || !h || !b->isActiveAndEnabled()) continue;
      if (click ? h->WantsClick() : h->WantsDrag()) return b;
    }
    if (canvas && n == canvas->node()) break;
  }
  return nullptr;
}

Behaviour* UiSystem::ClickTargetAt(glm::vec2 screenPoint) {
  RebuildLayouts();
  auto hits = RaycastAll(screenPoint);
  if (hits.empty()) return nullptr;
  return FindHandler(hits.front().graphic->node(), hits.front().canvas, true);
}

PointerEventData UiSystem::MakeData(const PointerState& state, int pointerId, glm::vec2 position) const {
  PointerEventData data;
  data.pointerId = pointerId;
  data.position = position;
  data.pressPosition = state.pressPosition;
  // Measured from the last recorded position, so this has to run before lastPosition moves on. On
  // Down both are equal and the delta is zero.
  data.delta = position - state.lastPosition;
  return data;
}

// A press that misses the UI leaves uiDown false, so this pointer's later Move and Up also return
// false here and remain available to the world handler. States are kept by pointer id, so several
// fingers do not disturb each other.
bool UiSystem::HandleUiPointer(const PointerEvent& event) {
  PointerState& state = _pointers[event.pointerId];
  auto handler = [](const Ref<Behaviour>& b) { return b ? dynamic_cast<IPointerHandler*>(b.Get()) : nullptr; };
  switch (event.phase) {
    case PointerPhase::Down: {
      // Clears what an earlier press with the same id left behind, worldPress included.
      state = PointerState{};
      RebuildLayouts();
      auto hits = RaycastAll(event.position);
      if (hits.empty()) return false;
      state.uiDown = true;
      state.pressPosition = state.lastPosition = event.position;
      Node* hitNode = hits.front().graphic->node();
      state.press = FindHandler(hitNode, hits.front().canvas, true);
      state.drag = FindHandler(hitNode, hits.front().canvas, false);
      state.eligibleForClick = true;
      if (auto* h = handler(state.press)) Shielded(state.press.Get(), "OnPointerDown", [&] { h->OnPointerDown(MakeData(state, event.pointerId, event.position)); });
      return true;
    }
    case PointerPhase::Move: {
      if (!state.uiDown) return false;
      PointerEventData data = MakeData(state, event.pointerId, event.position);
      // The distance is taken from the press, not from the last move. With a threshold of 10 and a
      // press at (100, 100), a move to (103, 104) is 5 away and does nothing; the next to (106,
      // 108) is 10 away and starts the drag. OnBeginDrag and the first OnDrag then both get delta
      // (6, 8), not (3, 4).
      if (state.drag && !state.dragging && glm::length(event.position - state.pressPosition) >= dragThreshold) {
        state.dragging = true;
        // The drag starts from the press position, so the content follows the finger exactly.
        PointerEventData begin = data;
        begin.delta = event.position - state.pressPosition;
        if (auto* h = handler(state.drag)) Shielded(state.drag.Get(), "OnBeginDrag", [&] { h->OnBeginDrag(begin); });
        // When another component takes the drag, the pressed one gets its OnPointerUp now and is
        // forgotten, so the release neither repeats it nor clicks. A component that handles both
        // keeps its press.
        if (state.press && state.press != state.drag) {
          if (auto* p = handler(state.press)) Shielded(state.press.Get(), "OnPointerUp", [&] { p->OnPointerUp(data); });
          state.press.Reset();
          state.eligibleForClick = false;
        }
        data.delta = begin.delta;
      }
      if (state.dragging)
        if (auto* h = handler(state.drag)) Shielded(state.drag.Get(), "OnDrag", [&] { h->OnDrag(data); });
      state.lastPosition = event.position;
      return true;
    }
    case PointerPhase::Up: {
      if (!state.uiDown) return false;
      PointerEventData data = MakeData(state, event.pointerId, event.position);
      // Everything needed later is copied out first, because the erase destroys the entry that
      // state refers to. Handlers then run with the pointer already released.
      Ref<Behaviour> press = state.press;
      Ref<Behaviour> drag = state.drag;
      bool dragging = state.dragging, eligible = state.eligibleForClick;
      _pointers.erase(event.pointerId);
      if (auto* p = handler(press)) {
        Shielded(press.Get(), "OnPointerUp", [&] { p->OnPointerUp(data); });
        if (eligible) {
          // OnPointerUp may have changed the UI, so layout and hits are taken afresh before
          // deciding on the click.
          RebuildLayouts();
          auto hits = RaycastAll(event.position);
          Behaviour* under = hits.empty() ? nullptr : FindHandler(hits.front().graphic->node(), hits.front().canvas, true);
          // Handlers are compared, not graphics: pressing one child of a button and releasing on
          // another still clicks it. The reference is resolved again because OnPointerUp ran in
          // between.
          if (under && under == press.Get())
            if (auto* again = handler(press)) Shielded(press.Get(), "OnPointerClick", [&] { again->OnPointerClick(data); });
        }
      }
      if (dragging)
        if (auto* h = handler(drag)) Shielded(drag.Get(), "OnEndDrag", [&] { h->OnEndDrag(data); });
      return true;
    }
  }
  return false;
}

// Remembers the picked node on Down and compares it with a second pick on Up. The Up is taken
// whenever a pressed node is still there, even if the release lands elsewhere and sends nothing.
bool UiSystem::HandleWorldPointer(const PointerEvent& event) {
  PointerState& state = _pointers[event.pointerId];
  auto send = [](Node* node, bool up) {
    for (Component* c : node->components()) {
      auto* b = dynamic_cast<Behaviour*>(c);
      if (!b || !b->isActiveAndEnabled()) continue;
      if (up) Shielded(b, "OnMouseUpAsButton", [&] { b->OnMouseUpAsButton(); });
      else Shielded(b, "OnMouseDown", [&] { b->OnMouseDown(); });
    }
  };
  switch (event.phase) {
    case PointerPhase::Down: {
      Node* node = _worldPicker ? _worldPicker(event.position) : nullptr;
      state.worldPress = node;
      if (!node) return false;
      send(node, false);
      return true;
    }
    case PointerPhase::Up: {
      // Copied before the erase, which destroys the state.
      Ref<Node> pressed = state.worldPress;
      _pointers.erase(event.pointerId);
      if (!pressed) return false;
      Node* node = _worldPicker ? _worldPicker(event.position) : nullptr;
      if (node && node == pressed.Get()) send(node, true);
      return true;
    }
    case PointerPhase::Move:
      return static_cast<bool>(state.worldPress);
  }
  return false;
}

// Caches the list of groups per canvas until the structure epoch changes, but calls Arrange on
// each of them every time.
void UiSystem::RebuildLayouts() {
  // Which groups a canvas holds changes only with the scenes' structure; arranging them runs every time.
  if (_layoutsEpoch != Node::structureEpoch()) {
    _layouts.clear();
    _layoutsEpoch = Node::structureEpoch();
  }
  std::vector<LayoutGroup*> groups = std::move(_layoutScratch);  // a copy: Arrange may ask for layout again
  for (Canvas* canvas : SortedCanvases()) {
    canvas->scaleFactor();  // notices scale settings written since the last frame (see Canvas::scaleFactor)
    auto known = std::find_if(_layouts.begin(), _layouts.end(), [canvas](const auto& l) { return l.first == canvas; });
    if (known == _layouts.end()) {
      _layouts.emplace_back(canvas, std::vector<LayoutGroup*>{});
      CollectLayouts(canvas->node(), _layouts.back().second);
      // emplace_back may reallocate and invalidate iterators, so the new entry is found again from
      // the end.
      known = _layouts.end() - 1;
    }
    // A nested call from Arrange may clear or grow _layouts, so the loop runs over this copy and
    // no longer touches known.
    groups.assign(known->second.begin(), known->second.end());
    for (auto* g : groups) g->Arrange();
  }
  // Drops the pointers but keeps the capacity, so the next call can usually fill it without
  // allocating.
  groups.clear();
  _layoutScratch = std::move(groups);
}

void UiSystem::Populate(UiDrawList& list) {
  RebuildLayouts();
  for (Canvas* canvas : SortedCanvases()) {
    list.BeginCanvas(canvas->sortingOrder);
    Visitor v;
    v.graphic = [&](Graphic* g, const std::optional<UiRect>&) {
      float alpha = CanvasGroup::EffectiveAlpha(g->node());
      // Practically invisible graphics add nothing to the list. The mask callbacks still run, so
      // clip pushes and pops stay paired.
      if (alpha <= 0.001f) return;
      g->Populate(list, alpha);
    };
    v.enterMask = [&](const UiRect& clip) { list.PushClipRect({clip.x, clip.y, clip.width, clip.height}); };
    v.leaveMask = [&] { list.PopClipRect(); };
    VisitCanvas(canvas, v);
  }
}

}  // namespace engine
