/*
 * Passes analytics events to the DesktopNativeSdk service as a name and a JSON object of
 * parameters. AttachWhenGameStarts subscribes to scene loads, and its handler adds the back-end
 * once the game root has an analytics manager; both Send methods then go through Forward. The
 * engine and its service are looked up afresh for each event, and an event that finds either
 * missing is dropped.
 */
#include "publisher/SdkEventBackend.h"

#include <nlohmann/json.hpp>

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "packages/native_sdk/DesktopNativeSdk.h"

namespace ru::tovrik::publisher {

using ::ru::tovrik::core::GameManager;
using ::ru::tovrik::core::Managers::Analytics::AnalyticsEvent;
using ::ru::tovrik::core::Managers::Analytics::AnalyticsManager;
using ::ru::tovrik::core::Managers::Analytics::AnalyticsProgressionEvent;

namespace {

void Forward(const AnalyticsEvent& e) {
  auto* engine = engine::Engine::TryCurrent();
  auto* sdk = engine ? engine->TryService<native_sdk::DesktopNativeSdk>() : nullptr;
  if (!sdk) return;
  nlohmann::json params = nlohmann::json::object();
  if (e.Params())
    // clang 14 cannot yet capture a structured binding in a lambda (allowed since C++20): plain pairs.
    for (const auto& entry : *e.Params()) {
      const auto& key = entry.first;
      // Stores the variant's held alternative, so a number stays a JSON number instead of becoming
      // text.
      std::visit([&](const auto& v) { params[key] = v; }, entry.second);
    }
  sdk->RecordEvent(e.Name(), params);
}

}  // namespace

void SdkEventBackend::SendEvent(const AnalyticsEvent& analyticsEvent) { Forward(analyticsEvent); }
void SdkEventBackend::SendProgressionEvent(const AnalyticsProgressionEvent& analyticsEvent) { Forward(analyticsEvent); }

void SdkEventBackend::AttachWhenGameStarts(engine::Engine& engine) {
  engine.scenes().sceneLoaded.Add([](engine::Scene*, engine::LoadSceneMode) {
    auto* root = GameManager::instance;
    if (!root || !root->HasManager<AnalyticsManager>()) return;
    auto* analytics = root->GetManager<AnalyticsManager>();
    // Runs on every scene load: without the check, a root that outlives a scene would gain another
    // back-end.
    if (!analytics->node()->GetComponent<SdkEventBackend>()) analytics->AddManager<SdkEventBackend>();
  });
}

}  // namespace ru::tovrik::publisher
