/*
 * Runs scene changes as a routine that waits for a running fade, then starts its own through
 * SceneFade; the remembered names answer state queries.
 */
#include "core/managers/ScenesManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "packages/scene_fade/SceneFade.h"

namespace ru::tovrik::core::Managers {

std::string ScenesManager::GetCurrentState() const { return engine::Engine::Current().activeScene().name(); }

std::string ScenesManager::GetNextOrCurrentState() const {
  if (scene_fade::SceneFade::IsFading()) return _nextSceneName.value_or("");
  return GetCurrentState();
}

void ScenesManager::SwitchToScene(const std::string& sceneName, bool force) {
  if (GetNextOrCurrentState() == sceneName && !force) return;
  // Drops a switch still waiting for a fade, so the newer target replaces it.
  StopAllRoutines();
  StartRoutine(SwitchRoutine(sceneName));
}

engine::Routine ScenesManager::SwitchRoutine(std::string sceneName) {
  _previousSceneName = GetCurrentState();
  while (scene_fade::SceneFade::IsFading()) co_await engine::EndOfFrame();
  // Set after the wait, because until then GetNextOrCurrentState must name the target of the
  // running fade.
  _nextSceneName = sceneName;
  scene_fade::SceneFade::Fade(sceneName, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f), 2.0f);
  co_await engine::NextFrame();
}

}  // namespace ru::tovrik::core::Managers

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::ScenesManager, "ScenesManager");
