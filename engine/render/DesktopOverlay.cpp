/*
 * Shows panels, a banner and a toast by adding quads and text to the UI draw list each frame, and
 * takes all pointer events while a panel is up. The constructor hooks Tick(), Draw() and
 * OnPointer() into the engine, and the destructor unhooks them. Panels form a stack whose last
 * entry alone is drawn and can be pressed, though the countdowns of those beneath go on. A
 * countdown is driven by Tick() until its owner calls UpdatePanel(). Closable() is the one rule
 * shared by drawing, TopPanel() and PressClose(), so a button that is shown also works.
 */
#include "engine/render/DesktopOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"

namespace engine {

DesktopOverlay::DesktopOverlay(Engine& engine) : _engine(engine) {
  _tickId = engine.AddPhaseCallback(FramePhase::Input, -2000, [this] { Tick(); });
  // After the UI has filled the draw list, before the renderer draws it.
  _drawId = engine.AddPhaseCallback(FramePhase::Render, RenderSystem::UI_FILL_PRIORITY + 800, [this] { Draw(); },
                                    ProfileSection::Ui);
  _pointerId = engine.Service<Input>().AddPointerHandler(POINTER_PRIORITY, [this](const PointerEvent& e) { return OnPointer(e); });
}

DesktopOverlay::~DesktopOverlay() {
  // The callbacks captured `this`, so they must go before the object does. Input is looked up with
  // TryService because it may already be gone at shutdown.
  _engine.RemovePhaseCallback(_tickId);
  _engine.RemovePhaseCallback(_drawId);
  if (auto* input = _engine.TryService<Input>()) input->RemovePointerHandler(_pointerId);
}

DesktopOverlay& DesktopOverlay::Current() { return Engine::Current().Service<DesktopOverlay>(); }

int DesktopOverlay::ShowPanel(OverlayPanel panel) {
  int id = _nextId++;
  // Read before the next line moves the panel away. A negative countdown counts as 0.
  double left = std::max(0.0, panel.countdownSeconds);
  _panels.push_back({id, std::move(panel), left});
  // A press begun on the previous panel's button must not close this one on release.
  _pressInsideClose = false;
  return id;
}

void DesktopOverlay::UpdatePanel(int id, double secondsLeft, bool closable) {
  for (auto& p : _panels)
    if (p.id == id) {
      // From here on Tick() leaves the countdown alone and the request's own closable flag no
      // longer counts. An unknown id changes nothing.
      p.ownerDriven = true;
      p.secondsLeft = std::max(0.0, secondsLeft);
      p.ownerClosable = closable;
    }
}

void DesktopOverlay::ClosePanel(int id) {
  // Does nothing for an id already closed, so an owner may call it after the player has pressed
  // the button.
  std::erase_if(_panels, [id](const Panel& p) { return p.id == id; });
}

bool DesktopOverlay::PanelVisible(int id) const {
  return std::any_of(_panels.begin(), _panels.end(), [id](const Panel& p) { return p.id == id; });
}

bool DesktopOverlay::Closable(const Panel& panel) const {
  // The owner's word overrides the request: a panel made with closable = false can be pressed
  // after UpdatePanel(id, 0, true).
  if (panel.ownerDriven) return panel.ownerClosable;
  return panel.request.closable && panel.secondsLeft <= 0.0;
}

std::optional<OverlayPanelState> DesktopOverlay::TopPanel() const {
  if (_panels.empty()) return std::nullopt;
  const Panel& p = _panels.back();
  return OverlayPanelState{p.id, p.request.title, p.secondsLeft, Closable(p)};
}

glm::vec4 DesktopOverlay::CloseButtonRect() const {
  float w = float(_engine.Service<RenderSystem>().width()), h = float(_engine.Service<RenderSystem>().height());
  // Sizes are given for a shorter side of 720 pixels. At 1280x720 the unit is 1 and the button is
  // {1056, 620, 200, 76}, in the top right corner.
  float unit = std::min(w, h) / 720.0f;
  float bw = 200 * unit, bh = 76 * unit;
  return {w - bw - 24 * unit, h - bh - 24 * unit, bw, bh};
}

bool DesktopOverlay::PressClose() {
  if (_panels.empty() || !Closable(_panels.back())) return false;
  // Taken off the stack before onClose runs, because the callback may show or close panels itself
  // and so change _panels.
  Panel panel = std::move(_panels.back());
  _panels.pop_back();
  if (panel.request.onClose) panel.request.onClose();
  return true;
}

void DesktopOverlay::ShowBanner(const std::string& text, bool top) { _banner = Banner{text, top}; }
void DesktopOverlay::HideBanner() { _banner.reset(); }

void DesktopOverlay::ShowToast(const std::string& text, double seconds) {
  // An empty string means no toast, so showing an empty text removes the current one.
  _toast = text;
  _toastLeft = std::max(0.0, seconds);
}

void DesktopOverlay::Tick() {
  double dt = Time::unscaledDeltaTime();
  for (auto& p : _panels)
    if (!p.ownerDriven) p.secondsLeft = std::max(0.0, p.secondsLeft - dt);
  if (!_toast.empty()) {
    _toastLeft -= dt;
    if (_toastLeft <= 0.0) _toast.clear();
  }
}

bool DesktopOverlay::OnPointer(const PointerEvent& event) {
  if (_panels.empty()) return false;
  glm::vec4 r = CloseButtonRect();
  bool inside = event.position.x >= r.x && event.position.x <= r.x + r.z && event.position.y >= r.y &&
                event.position.y <= r.y + r.w;
  // Closing needs both press and release on the button; sliding off before letting go cancels it.
  if (event.phase == PointerPhase::Down) _pressInsideClose = inside;
  if (event.phase == PointerPhase::Up) {
    if (inside && _pressInsideClose) PressClose();
    _pressInsideClose = false;
  }
  return true;  // the game under a panel gets no taps
}

void DesktopOverlay::Draw() {
  if (_panels.empty() && !_banner && _toast.empty()) return;
  auto& rs = _engine.Service<RenderSystem>();
  UiDrawList& list = rs.uiDrawList();
  float w = float(rs.width()), h = float(rs.height());
  float unit = std::min(w, h) / 720.0f;
  list.BeginCanvas(std::numeric_limits<int>::max());
  // The size is in 720-based units and scaled here, while the rectangle must already be in pixels.
  auto text = [&](const std::string& s, glm::vec4 rect, float size, glm::vec4 color, TextAnchor anchor, bool bold) {
    UiText t;
    t.text = s;
    t.font = bold ? Font::DefaultBold() : Font::Default();
    t.pixelSize = size * unit;
    t.color = color;
    t.rectMin = {rect.x, rect.y};
    t.rectSize = {rect.z, rect.w};
    t.alignment = anchor;
    list.AddText(t);
  };
  if (_banner) {
    float bh = 100 * unit;
    glm::vec4 r{0, _banner->top ? h - bh : 0, w, bh};
    list.AddQuad(UiDrawList::RectQuad(r, {0.97f, 0.97f, 0.99f, 1}));
    // A thin line on the edge that faces the game: the lower edge of a top banner, the upper edge
    // of a bottom one.
    list.AddQuad(UiDrawList::RectQuad({r.x, _banner->top ? r.y : r.y + r.w - 3 * unit, r.z, 3 * unit}, {0.75f, 0.77f, 0.85f, 1}));
    text("AD", {12 * unit, r.y + 30 * unit, 60 * unit, 40 * unit}, 22, {0.95f, 0.6f, 0.1f, 1}, TextAnchor::MiddleCenter, true);
    text(_banner->text, {80 * unit, r.y, w - 100 * unit, r.w}, 30, {0.2f, 0.22f, 0.3f, 1}, TextAnchor::MiddleLeft, false);
  }
  if (!_panels.empty()) {
    const Panel& p = _panels.back();
    list.AddQuad(UiDrawList::RectQuad({0, 0, w, h}, p.request.color));
    text(p.request.title, {40 * unit, h * 0.5f, w - 80 * unit, 140 * unit}, 64, {1, 1, 1, 1}, TextAnchor::MiddleCenter, true);
    if (!p.request.message.empty())
      text(p.request.message, {40 * unit, h * 0.5f - 160 * unit, w - 80 * unit, 150 * unit}, 32, {0.8f, 0.84f, 0.95f, 1},
           TextAnchor::UpperCenter, false);
    glm::vec4 r = CloseButtonRect();
    if (Closable(p)) {
      list.AddQuad(UiDrawList::RectQuad(r, {1, 1, 1, 0.95f}));
      text(p.request.closeLabel + "  \xC3\x97", r, 34, {0.1f, 0.11f, 0.16f, 1}, TextAnchor::MiddleCenter, true);
    } else if (p.secondsLeft > 0.0) {
      // A dimmed button with the seconds left. A panel that is not closable and has no time left
      // shows no button at all.
      list.AddQuad(UiDrawList::RectQuad(r, {1, 1, 1, 0.18f}));
      // Rounded up, so 4.2 seconds show as 5 and the count never reads 0.
      text(std::to_string(int(std::ceil(p.secondsLeft))), r, 40, {1, 1, 1, 1}, TextAnchor::MiddleCenter, true);
    }
  }
  if (!_toast.empty()) {
    auto font = Font::Default();
    float size = 30 * unit;
    // The toast wraps at 80% of the screen width. Without a font the box falls back to half the
    // width and one line.
    glm::vec2 m = font ? font->Measure(_toast, size, w * 0.8f) : glm::vec2(w * 0.5f, size);
    // Centred across, with 30 units of padding left and right and 18 above and below the text.
    glm::vec4 r{(w - m.x) * 0.5f - 30 * unit, 180 * unit, m.x + 60 * unit, m.y + 36 * unit};
    list.AddQuad(UiDrawList::RectQuad(r, {0.12f, 0.12f, 0.14f, 0.88f}));
    text(_toast, r, 30, {1, 1, 1, 1}, TextAnchor::MiddleCenter, false);
  }
}

}  // namespace engine
