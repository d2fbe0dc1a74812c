#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Node;
class Prefab;
}  // namespace engine

namespace ru::tovrik::core::UI {
class UiManager;
}

namespace ru::tovrik::core::UI::Windows {

// The component at the top of every window template. When created (inside UiManager::OpenWindow) it runs
// Init() and wires the descendant "CloseButton" to the click sound and Close(), and the window's other
// buttons to the click sound. Close() raises OnClosed, runs Destroy() (where
// subclasses drop their subscriptions) and asks the window manager to close this window's class.
class BaseWindow : public engine::Behaviour {
 public:
  engine::Event<> OnClosed;

  template <class V>
  void Visit(V& v) {}

  void Awake() override;

  // Whether the dimming shield is drawn behind this window.
  virtual bool GetNeedUpdateShield() { return true; }
  virtual void Close();
  // Set-up of the window's parts; runs once, when the window is created.
  virtual void Init() {}
  // Tear-down on the window's own Close (not when closed from outside).
  virtual void Destroy() {}

  // The shown, interactable button that closes or backs out of this window ("CloseButton",
  // "CustomCloseButton", "CancelButton" or "BackButton"), or null: the desktop's Esc presses it.
  engine::Button* BackButton() const;

  // The click sound of window buttons, played by the sound manager when one is registered.
  void OnButtonClick();

  // "Prefabs/Windows/BaseWindow".
  static std::shared_ptr<engine::Prefab> GetTemplate();
  // The template at the resource path, or null.
  static std::shared_ptr<engine::Prefab> GetLinkFromTemplateName(const std::string& path);

 protected:
  // The window manager of the registry, or null when there is none.
  UiManager* WindowManager() const;
  // The descendant with that name (FindDescendent), or null.
  engine::Node* FindPart(const std::string& name) const;
  // The button on the named descendant, or null.
  engine::Button* FindButton(const std::string& name) const;

 private:
  void OnCloseButtonClick();
  uint64_t _clickFrame = ~uint64_t(0);
};

}  // namespace ru::tovrik::core::UI::Windows
