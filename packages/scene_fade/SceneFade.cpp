#include "packages/scene_fade/SceneFade.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/scene/SceneManager.h"

namespace scene_fade {

namespace {
// The running fade and its engine; the flag is per engine so a test's leftover never leaks into the next.
engine::Engine* fadingEngine = nullptr;
const SceneFade* runningFade = nullptr;
}  // namespace

bool SceneFade::IsFading() { return fadingEngine && fadingEngine == engine::Engine::TryCurrent(); }

void SceneFade::Fade(const std::string& sceneName, const glm::vec4& color, float speed) {
  if (IsFading()) {
    engine::Log::Info("SceneFade: a fade is already in progress; \"" + sceneName + "\" is not loaded");
    return;
  }
  fadingEngine = &engine::Engine::Current();
  engine::Node* node = engine::Node::Create("SceneFade");
  node->DontDestroyOnLoad();
  auto* overlay = node->AddComponent<engine::ScreenOverlay>();
  overlay->color = glm::vec4(color.r, color.g, color.b, 0.0f);
  auto* fade = node->AddComponent<SceneFade>();
  runningFade = fade;
  fade->StartRoutine(fade->Run(sceneName, std::max(speed, 0.0001f)));
}

engine::Routine SceneFade::Run(std::string sceneName, float speed) {
  auto* overlay = GetComponent<engine::ScreenOverlay>();
  float alpha = 0.0f;
  while (alpha < 1.0f) {
    co_await engine::NextFrame();
    alpha = std::min(1.0f, alpha + speed * engine::Time::deltaTime());
    overlay->color.a = alpha;
  }
  engine::Engine::Current().scenes().LoadScene(sceneName);
  co_await engine::NextFrame();  // the load takes effect at the end of the frame it was asked in
  while (alpha > 0.0f) {
    co_await engine::NextFrame();
    alpha = std::max(0.0f, alpha - speed * engine::Time::deltaTime());
    overlay->color.a = alpha;
  }
  fadingEngine = nullptr;
  runningFade = nullptr;
  engine::Destroy(node());
}

void SceneFade::OnDestroy() {
  // A fade torn down early (engine shutdown) must not leave the flag set.
  if (runningFade == this) {
    runningFade = nullptr;
    fadingEngine = nullptr;
  }
}

}  // namespace scene_fade
