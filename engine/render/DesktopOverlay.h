#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"

namespace engine {

// A full-screen panel of the desktop overlay (an emulated advertisement, a system dialog).
struct OverlayPanel {
  std::string title;                 // large text in the middle
  std::string message;               // smaller text under it
  double countdownSeconds = 0.0;     // real seconds before the close button appears; 0: closable at once
  bool closable = true;              // false: only its owner closes it (ClosePanel)
  std::string closeLabel = "Close";
  glm::vec4 color{0.10f, 0.11f, 0.16f, 0.96f};
  std::function<void()> onClose;     // the player pressed the close button
};

// What the overlay shows now, for owners and tests.
struct OverlayPanelState {
  int id = 0;
  std::string title;
  double secondsLeft = 0.0;
  bool closable = false;  // the close button is shown and answers taps
};

// The desktop's own layer above everything the game draws (canvases, screen overlays, the immediate-mode
// pass): full-screen panels with a countdown and a close button, a banner strip, and toasts. Emulated
// platform services (the native SDK's advertisements) show themselves here. While a panel is up it takes
// every pointer event, so the game below cannot be tapped. Countdowns run on real (unscaled) time.
class DesktopOverlay final : public EngineService {
 public:
  // Pointer-handler priority: ahead of the UI and the 3D tap routing.
  static constexpr int POINTER_PRIORITY = -1000000;

  explicit DesktopOverlay(Engine& engine);
  ~DesktopOverlay() override;
  static DesktopOverlay& Current();

  // Shows a panel on top of any other; returns its id.
  int ShowPanel(OverlayPanel panel);
  // Owner-driven countdown: sets what the panel shows as left and whether it can be closed now.
  void UpdatePanel(int id, double secondsLeft, bool closable);
  // Removes a panel without calling its onClose.
  void ClosePanel(int id);
  bool HasPanel() const { return !_panels.empty(); }
  bool PanelVisible(int id) const;
  std::optional<OverlayPanelState> TopPanel() const;
  // The close button of the top panel, screen pixels (x, y, width, height; origin bottom-left).
  glm::vec4 CloseButtonRect() const;
  // Presses the close button of the top panel as the player would; false when it is not closable yet.
  bool PressClose();

  // A strip at the bottom (or top) of the screen, drawn above the game and below panels.
  void ShowBanner(const std::string& text, bool top = false);
  void HideBanner();
  bool bannerVisible() const { return _banner.has_value(); }

  // A short message near the bottom of the screen for `seconds` of real time (a newer one replaces it).
  void ShowToast(const std::string& text, double seconds = 2.0);
  std::string toastOnScreen() const { return _toast; }

 private:
  struct Panel {
    int id;
    OverlayPanel request;
    double secondsLeft;
    bool ownerDriven = false;
    bool ownerClosable = false;
  };
  bool Closable(const Panel& panel) const;
  void Tick();
  void Draw();
  bool OnPointer(const struct PointerEvent& event);

  Engine& _engine;
  int _tickId = 0, _drawId = 0, _pointerId = 0;
  std::vector<Panel> _panels;
  int _nextId = 1;
  struct Banner {
    std::string text;
    bool top;
  };
  std::optional<Banner> _banner;
  std::string _toast;
  double _toastLeft = 0.0;
  bool _pressInsideClose = false;
};

}  // namespace engine
