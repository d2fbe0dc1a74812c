#pragma once
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Scene;
}

namespace ru::tovrik::core::Managers {

// A scene controller: a registered manager on the root object that gets Init when its scene becomes
// active and Release when that scene goes, exactly once each, alternating.
class BaseSceneManager : public engine::Behaviour, public IBaseManager {
 public:
  // The controlled scene's name; "" (none) in the base.
  virtual std::string GetSceneName() { return ""; }
  virtual void Init() {}
  virtual void Release() {}

  void Start() override;
  // Init when the active scene is this controller's and it is released; Release in the other case.
  void Check();
  void InitInternal();
  void ReleaseInternal();
  bool inited() const { return _inited; }

 private:
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  void OnSceneUnloaded(engine::Scene* scene);
  bool _inited = false;
};

}  // namespace ru::tovrik::core::Managers
