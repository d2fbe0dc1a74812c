/*
 * Turns scene load and unload notifications into paired Init and Release calls for one named
 * scene. Start subscribes first, then Check covers a scene that is already active at that point.
 * Both routes end in InitInternal and ReleaseInternal, whose shared flag drops repeated calls.
 */
#include "core/managers/BaseSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"

namespace ru::tovrik::core::Managers {

void BaseSceneManager::Start() {
  auto& scenes = engine::Engine::Current().scenes();
  // Never removed: the controller lives as long as the process (the handlers die with this object).
  scenes.sceneLoaded.Add([this](engine::Scene* scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); }, this);
  scenes.sceneUnloaded.Add([this](engine::Scene* scene) { OnSceneUnloaded(scene); }, this);
  Check();
}

void BaseSceneManager::Check() {
  if (engine::Engine::Current().activeScene().name() == GetSceneName()) InitInternal();
  else ReleaseInternal();
}

void BaseSceneManager::InitInternal() {
  if (_inited) return;
  // The flag changes before the virtual call, so an InitInternal reached from inside Init returns
  // at once.
  _inited = true;
  Init();
}

void BaseSceneManager::ReleaseInternal() {
  if (!_inited) return;
  _inited = false;
  Release();
}

void BaseSceneManager::OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode) {
  if (scene->name() == GetSceneName()) InitInternal();
}

void BaseSceneManager::OnSceneUnloaded(engine::Scene* scene) {
  if (scene->name() == GetSceneName()) ReleaseInternal();
}

}  // namespace ru::tovrik::core::Managers
