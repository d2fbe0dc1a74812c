/*
 * Gives windows their common life: Awake runs the subclass's Init and then wires the click sound
 * and the close button, and Close announces, tears down and hands the window to UiManager, which
 * fades and destroys it. Lookups of named parts yield null when nothing matches, so callers test
 * the result.
 */
#include "core/ui/BaseWindow.h"

#include "core/data/Constants.h"
#include "core/managers/GameManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/ui/UiManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::BaseWindow, "BaseWindow");

namespace ru::tovrik::core::UI::Windows {

void BaseWindow::Awake() {
  // The window's own buttons click; buttons that Init makes (list items) bring their own sounds.
  std::vector<engine::Button*> buttons = node()->GetComponentsInChildren<engine::Button>();
  Init();
  engine::Button* close = FindButton("CloseButton");
  if (close) close->onClick.Add(this, &BaseWindow::OnCloseButtonClick);
  // OnCloseButtonClick plays the click itself, so the close button is left out here.
  for (engine::Button* button : buttons)
    if (button != close) button->onClick.Add(this, &BaseWindow::OnButtonClick);
}

void BaseWindow::OnCloseButtonClick() {
  OnButtonClick();
  Close();
}

void BaseWindow::OnButtonClick() {
  // One click a frame: a button whose own handler asks for the click as well is heard once.
  uint64_t frame = engine::Engine::Current().frameCount();
  // _clickFrame starts at the largest uint64_t, so the first click is heard; if two handlers run
  // in frame 120, the first stores 120 and the second returns.
  if (frame == _clickFrame) return;
  _clickFrame = frame;
  Managers::Sound::SoundManager::TryPlay(Constants::SoundType::ButtonClick);
}

void BaseWindow::Close() {
  OnClosed.Raise();
  Destroy();
  // typeid(*this) names the most derived class, the key UiManager registered. This call stays last
  // because a window without a fading canvas group is destroyed inside it.
  if (UiManager* manager = WindowManager()) manager->CloseWindow(typeid(*this));
}

UiManager* BaseWindow::WindowManager() const {
  auto* root = GameManager::instance;
  if (!root || !root->HasManager<UiManager>()) return nullptr;
  return root->GetManager<UiManager>();
}

engine::Button* BaseWindow::BackButton() const {
  // The order is the priority: with a hidden CloseButton and a usable CancelButton, the latter is
  // returned.
  for (const char* name : {"CloseButton", "CustomCloseButton", "CancelButton", "BackButton"}) {
    engine::Button* button = FindButton(name);
    if (button && button->node()->activeInHierarchy() && button->IsInteractable()) return button;
  }
  return nullptr;
}

engine::Node* BaseWindow::FindPart(const std::string& name) const {
  return Utils::SceneObjectUtils::FindDescendent(node(), name);
}

engine::Button* BaseWindow::FindButton(const std::string& name) const {
  engine::Node* part = FindPart(name);
  return part ? part->GetComponent<engine::Button>() : nullptr;
}

std::shared_ptr<engine::Prefab> BaseWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/BaseWindow"); }

std::shared_ptr<engine::Prefab> BaseWindow::GetLinkFromTemplateName(const std::string& path) {
  engine::Engine* engine = engine::Engine::TryCurrent();
  return engine ? engine->resources().Load<engine::Prefab>(path) : nullptr;
}

}  // namespace ru::tovrik::core::UI::Windows
