#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Node;
class Prefab;
}  // namespace engine

namespace ru::tovrik::core::UI {

// Window manager: opens windows by class from their templates, stacks them in opening order, gives them
// drawing orders in a fixed band (500, 600, 700 ...), fades them in and out on real time and keeps the
// dimming shield one order below the topmost window that wants it. At most one window per class is open.
// Windows become children of the root object (this manager's node), so they survive scene changes.
class UiManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  static constexpr float ANIMATE_TIME = 0.15f;

  template <class V>
  void Visit(V& v) {}

  // Creates the shield from "Prefabs/Windows/WindowsShield" (inactive) when the template exists.
  void Awake() override;
  // Escape outside Android goes Back() (there the back key belongs to the publisher's SDK).
  void Update() override;

  // The back key: closes the desktop overlay's panel when one is up and closable, else presses the close or
  // back button of the topmost window that has one. False when nothing answered (the level screen).
  bool Back();

  // Opens a window of class T from T::GetTemplate(). A class that is already open is refused before
  // anything is made (std::logic_error); a missing template is logged and returns null.
  template <class T>
  engine::Node* OpenWindow(int index = -1) {
    return OpenWindow(typeid(T), [] { return T::GetTemplate(); }, index);
  }
  engine::Node* OpenWindow(const std::type_info& windowClass, const std::function<std::shared_ptr<engine::Prefab>()>& getTemplate,
                           int index);
  // Builds a window of class T from its template ahead of time, kept inactive (its Awake and Init have not
  // run), so that OpenWindow<T> later only switches it on instead of building it in the middle of play.
  // Nothing when one is prepared already or the template is missing; one prepared window per class.
  template <class T>
  void PrepareWindow() {
    PrepareWindow(typeid(T), [] { return T::GetTemplate(); });
  }
  void PrepareWindow(const std::type_info& windowClass, const std::function<std::shared_ptr<engine::Prefab>()>& getTemplate);
  bool HasPreparedWindow(const std::type_info& windowClass) const;
  // Registers and shows an already created window (its BaseWindow's class is its key); index -1 or not
  // below the number of open windows appends, otherwise inserts at that depth.
  engine::Node* OpenWindow(engine::Node* window, int index);

  // Closes the open window of the class (fade out, then destroy); nothing when none is open.
  template <class T>
  void CloseWindow() {
    CloseWindow(typeid(T));
  }
  void CloseWindow(const std::type_info& windowClass);
  // Unregisters and fades out a window; destroys it at the end of the fade when destroyOnComplete.
  void CloseWindow(engine::Node* window, bool destroyOnComplete);

  template <class T>
  bool HasWindow() const {
    return HasWindow(typeid(T));
  }
  bool HasWindow(const std::type_info& windowClass) const;
  // The open window of the class, or null.
  template <class T>
  T* GetWindow() const {
    engine::Node* node = GetWindowNode(typeid(T));
    return node ? node->template GetComponent<T>() : nullptr;
  }
  engine::Node* GetWindowNode(const std::type_info& windowClass) const;

  // Fades the alpha group of the window's "Canvas" node from startAlpha to endAlpha over ANIMATE_TIME of
  // real time after `delay`; fading out switches interaction off at once. Without a group, onComplete runs
  // at once and null is returned.
  engine::TweenHandle Animate(engine::Node* window, float startAlpha, float endAlpha, float delay,
                              std::function<void()> onComplete);
  // Gives every open window its drawing order and puts the shield behind the topmost window that wants it.
  void UpdateDepth();
  // Drawing order of the window's "Canvas": 500 + index * 100 + depthOffset.
  void SetDepth(engine::Node* window, int index, int depthOffset);

  // Inspection (tests, cheats).
  engine::Node* shield() const { return _shield.Get(); }
  const engine::TweenHandle& shieldTweener() const { return _shieldTweener; }
  std::vector<engine::Node*> windows() const;

 private:
  void Prune() const;
  engine::Ref<engine::Node> _shield;
  engine::TweenHandle _shieldTweener;
  mutable std::map<std::type_index, engine::Ref<engine::Node>> _windowsHash;
  mutable std::vector<engine::Ref<engine::Node>> _windows;
  // Windows built ahead of time, below an inactive holder under this manager's node.
  engine::Ref<engine::Node> _preparedHolder;
  std::map<std::type_index, engine::Ref<engine::Node>> _prepared;
  int _depthToStartFrom = 500;
  int _depthDelta = 100;
};

}  // namespace ru::tovrik::core::UI
