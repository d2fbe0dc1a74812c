/*
 * Opens, stacks, dims and closes windows, at most one per class. _windows holds the open ones from
 * bottom to top and fixes their sorting order, while _windowsHash finds them by exact class; both
 * hold references that may go null, so Prune runs before they are read. Opening registers the
 * window and fades it in over a shared shield; closing unregisters it at once and, when asked,
 * destroys it after its fade. PrepareWindow can build a window ahead of time, which the next
 * opening of that class then uses.
 */
#include "core/ui/UiManager.h"

#include <stdexcept>

#include "core/managers/GameManager.h"
#include "core/ui/BaseWindow.h"
#include "core/ui/WindowsShield.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/DesktopOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::UiManager, "UiManager");

namespace ru::tovrik::core::UI {

using Utils::SceneObjectUtils;
using Windows::BaseWindow;

namespace {
BaseWindow* WindowOf(engine::Node* window) { return window ? window->GetComponent<BaseWindow>() : nullptr; }
}  // namespace

void UiManager::Awake() {
  auto shieldTemplate = Windows::WindowsShield::GetTemplate();
  if (!shieldTemplate) return;
  engine::Node* shield = engine::Instantiate(*shieldTemplate, node());
  if (!shield) return;
  shield->SetActive(false);
  _shield = shield;
}

void UiManager::Update() {
  if (engine::platform::RunningOnAndroid()) return;
  auto* input = engine::Engine::Current().TryService<engine::Input>();
  if (input && input->GetKeyDown(engine::KeyCode::Escape)) Back();
}

bool UiManager::Back() {
  // A panel of the desktop overlay covers every window and takes all input; its own countdown decides.
  if (auto* overlay = engine::Engine::Current().TryService<engine::DesktopOverlay>(); overlay && overlay->HasPanel())
    return overlay->PressClose();
  std::vector<engine::Node*> open = windows();
  // Topmost first; a window without a usable back button is passed over and the one below it is
  // tried. Pressing the button rather than calling Close runs the window's own handlers.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    BaseWindow* window = WindowOf(*it);
    if (engine::Button* button = window ? window->BackButton() : nullptr) {
      button->Press();
      return true;
    }
  }
  return false;
}

// Nodes can be destroyed without CloseWindow; dropping their dead references here lets the class
// be opened again.
void UiManager::Prune() const {
  std::erase_if(_windows, [](const engine::Ref<engine::Node>& w) { return !w; });
  for (auto it = _windowsHash.begin(); it != _windowsHash.end();)
    it = it->second ? std::next(it) : _windowsHash.erase(it);
}

bool UiManager::HasWindow(const std::type_info& windowClass) const {
  Prune();
  return _windowsHash.count(std::type_index(windowClass)) > 0;
}

engine::Node* UiManager::GetWindowNode(const std::type_info& windowClass) const {
  Prune();
  auto it = _windowsHash.find(std::type_index(windowClass));
  return it == _windowsHash.end() ? nullptr : it->second.Get();
}

std::vector<engine::Node*> UiManager::windows() const {
  Prune();
  std::vector<engine::Node*> out;
  for (auto& w : _windows) out.push_back(w.Get());
  return out;
}

void UiManager::PrepareWindow(const std::type_info& windowClass,
                              const std::function<std::shared_ptr<engine::Prefab>()>& getTemplate) {
  if (HasPreparedWindow(windowClass)) return;
  auto prefab = getTemplate();
  if (!prefab) return;  // reported when the window is opened
  engine::Node* holder = _preparedHolder.Get();
  if (!holder) {
    holder = engine::Node::Create("PreparedWindows", node());
    // The holder is inactive, so a prepared window's Awake and Init wait until OpenWindow moves it
    // out.
    holder->SetActive(false);
    _preparedHolder = holder;
  }
  engine::Node* window = engine::Instantiate(*prefab, holder);
  BaseWindow* base = WindowOf(window);
  // The class must match exactly, since OpenWindow registers the window under its dynamic type; a
  // subclass is refused too.
  if (!base || std::type_index(typeid(*base)) != std::type_index(windowClass)) {
    if (window) engine::DestroyImmediate(window);
    return;
  }
  _prepared[std::type_index(windowClass)] = window;
}

bool UiManager::HasPreparedWindow(const std::type_info& windowClass) const {
  auto it = _prepared.find(std::type_index(windowClass));
  return it != _prepared.end() && it->second;
}

engine::Node* UiManager::OpenWindow(const std::type_info& windowClass,
                                    const std::function<std::shared_ptr<engine::Prefab>()>& getTemplate, int index) {
  std::string name = FullTypeName(windowClass);
  // Refused before anything is made: a second window of an open class would be a half-registered copy.
  if (HasWindow(windowClass)) throw std::logic_error("UiManager: a window of " + name + " is already open");
  if (auto it = _prepared.find(std::type_index(windowClass)); it != _prepared.end()) {
    engine::Node* window = it->second.Get();
    _prepared.erase(it);
    if (window) {
      // Switched on where a fresh copy would go: its Awake (and so Init) and OnEnable run here.
      window->SetParent(node(), false);
      return OpenWindow(window, index);
    }
  }
  auto prefab = getTemplate();
  if (!prefab) {
    engine::Log::Error("UiManager: no window template for " + name);
    return nullptr;
  }
  engine::Node* window = engine::Instantiate(*prefab, node());
  if (!window) {
    engine::Log::Error("UiManager: the window template for " + name + " could not be built");
    return nullptr;
  }
  BaseWindow* base = WindowOf(window);
  if (!base || std::type_index(typeid(*base)) != std::type_index(windowClass)) {
    engine::Log::Error("UiManager: the template for " + name + " has no window of that class at its top");
    engine::DestroyImmediate(window);
    return nullptr;
  }
  return OpenWindow(window, index);
}

engine::Node* UiManager::OpenWindow(engine::Node* window, int index) {
  BaseWindow* base = WindowOf(window);
  if (!base) throw std::logic_error("UiManager: OpenWindow of a node without a window component");
  std::type_index key(typeid(*base));
  std::string name = FullTypeName(typeid(*base));
  if (HasWindow(typeid(*base))) throw std::logic_error("UiManager: a window of " + name + " is already open");

  float delay = 0.0f;
  // The window waits for the shield: alpha 0 for ANIMATE_TIME while the shield fades in, then its
  // own fade of the same length. A shield fade-out still pending is killed first, or its callback
  // would hide the shield under the new window.
  if (base->GetNeedUpdateShield()) {
    if (_shieldTweener) _shieldTweener->Kill(false);
    _shieldTweener.reset();
    if (engine::Node* shield = _shield.Get()) {
      shield->SetActive(true);
      _shieldTweener = Animate(shield, 0.0f, 1.0f, 0.0f, nullptr);
      delay = ANIMATE_TIME;
    }
  }
  Animate(window, 0.0f, 1.0f, delay, nullptr);
  // When opened by class, the window has already run Init by now, so during Init it is not yet
  // registered and HasWindow is false for its class.
  _windowsHash[key] = window;
  // An index that is negative or past the last position puts the window on top: with two open, 0
  // goes to the bottom, 1 between them, and 2 or -1 on top.
  if (index == -1 || index < 0 || size_t(index) >= _windows.size()) _windows.push_back(window);
  else _windows.insert(_windows.begin() + index, window);
  UpdateDepth();
  engine::Log::Info("UiManager: OpenWindow " + name);
  return window;
}

void UiManager::CloseWindow(const std::type_info& windowClass) {
  if (engine::Node* window = GetWindowNode(windowClass)) CloseWindow(window, true);
}

void UiManager::CloseWindow(engine::Node* window, bool destroyOnComplete) {
  BaseWindow* base = WindowOf(window);
  if (!base) return;
  std::type_index key(typeid(*base));
  Prune();
  auto it = _windowsHash.find(key);
  // Only the registered node is closed, so a second close during the fade does nothing.
  if (it == _windowsHash.end() || it->second.Get() != window) return;
  engine::Log::Info("UiManager: CloseWindow " + FullTypeName(typeid(*base)));
  // Unregistered before the fade, so the same class can be opened again while the old copy is
  // still fading.
  _windowsHash.erase(it);
  std::erase_if(_windows, [window](const engine::Ref<engine::Node>& w) { return w.Get() == window; });

  engine::Ref<engine::Node> ref(window);
  // ref guards against the node being destroyed before the fade ends. Without destroyOnComplete a
  // node with a canvas group stays, faded out and not interactable.
  Animate(window, 1.0f, 0.0f, 0.0f, [ref, destroyOnComplete] {
    if (destroyOnComplete && ref) engine::DestroyImmediate(ref.Get());
  });
  UpdateDepth();

  if (!_shield) return;
  bool wanted = false;
  // One remaining window that wants the shield keeps it; UpdateDepth above has already moved it
  // beneath the topmost such window.
  for (auto& w : _windows)
    if (BaseWindow* b = WindowOf(w.Get()); b && b->GetNeedUpdateShield()) wanted = true;
  if (wanted) return;
  // The shield goes after the window's own fade.
  if (_shieldTweener) _shieldTweener->Kill(false);
  _shieldTweener = Animate(_shield.Get(), 1.0f, 0.0f, ANIMATE_TIME, [this] {
    if (_shield) _shield->SetActive(false);
    _shieldTweener.reset();
  });
}

engine::TweenHandle UiManager::Animate(engine::Node* window, float startAlpha, float endAlpha, float delay,
                                       std::function<void()> onComplete) {
  engine::Node* canvas = SceneObjectUtils::FindDescendent(window, "Canvas");
  engine::CanvasGroup* group = canvas ? canvas->GetComponent<engine::CanvasGroup>() : nullptr;
  if (!group) {
    // Nothing to fade: completion runs at once, inside this call, so a window closed with
    // destroyOnComplete is gone before CloseWindow returns.
    if (onComplete) onComplete();
    return nullptr;
  }
  // A fade replaces the one still running on the same window (closing during the fade-in).
  engine::Tween::Kill(group);
  // Applied now, not after the delay, so a window waiting for the shield stays invisible
  // meanwhile.
  group->alpha = startAlpha;
  // Input through the group goes off as a fade-out begins, so a closing window takes no further
  // clicks.
  if (endAlpha == 0.0f) group->interactable = false;
  else group->interactable = true;
  engine::Ref<engine::CanvasGroup> ref(group);
  auto tween = engine::Tween::DoFade(
      group, [ref] { return ref ? ref->alpha : 0.0f; },
      [ref](float a) {
        if (ref) ref->alpha = a;
      },
      endAlpha, ANIMATE_TIME);
  tween->SetDelay(delay)->SetUpdate(true);
  if (onComplete) tween->OnComplete(std::move(onComplete));
  return tween;
}

void UiManager::SetDepth(engine::Node* window, int index, int depthOffset) {
  engine::Node* canvasNode = SceneObjectUtils::FindDescendentByPath(window, "Canvas");
  if (!canvasNode) return;
  // The offset -1 puts the shield just under its window: at index 2 that is _depthToStartFrom + 2
  // * _depthDelta - 1, above window 1 as long as _depthDelta exceeds 1.
  if (auto* canvas = canvasNode->GetComponent<engine::Canvas>())
    canvas->sortingOrder = _depthToStartFrom + index * _depthDelta + depthOffset;
}

void UiManager::UpdateDepth() {
  Prune();
  int shieldAt = -1;
  for (size_t i = 0; i < _windows.size(); ++i) {
    engine::Node* window = _windows[i].Get();
    SetDepth(window, int(i), 0);
    // Later windows overwrite shieldAt, so the topmost wins: if windows 0 and 2 of three want the
    // shield, it goes under 2 and covers 0 and 1.
    if (_shield)
      if (BaseWindow* b = WindowOf(window); b && b->GetNeedUpdateShield()) shieldAt = int(i);
  }
  if (shieldAt >= 0) SetDepth(_shield.Get(), shieldAt, -1);
}

}  // namespace ru::tovrik::core::UI
