/*
 * Runs the start scene as a chain of coroutines and button handlers that ends in a per-frame
 * loading bar. Start begins loading the game scene with its activation held, then the stored
 * FIRST_PLAY_KEY picks the path: a returning player goes straight to login and the bar, while a
 * first launch waits for UserAccect and then PermissionsButton. Both paths meet in
 * ToMainSceneRoutine, which sets StartLoad; from then on TimrUP counts up and releases the scene
 * held in async.
 */
#include "publisher/UserInfo.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "publisher/BuildSettings.h"
#include "publisher/OstrelSDKManager.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::publisher::UserInfo, "UserInfo");

namespace ru::tovrik::publisher {
namespace {

// May return null after logging the error; callers then skip the SDK calls and still go on to the
// loading bar.
OstrelSDKManager* Bridge() {
  OstrelSDKManager* bridge = OstrelSDKManager::Instance();
  if (!bridge) engine::Log::Error("UserInfo: the SDK bridge is missing from the start scene");
  return bridge;
}

}  // namespace

void UserInfo::SetActive(const engine::Ref<engine::Node>& node, bool active) {
  if (node) node->SetActive(active);
}

void UserInfo::Start() { StartRoutine(OpeningRoutine()); }

engine::Routine UserInfo::OpeningRoutine() {
  async = engine::Engine::Current().scenes().LoadSceneAsync(GAME_SCENE_BUILD_INDEX);
  // Held before the first wait, so a scene that loads quickly cannot replace this one while its
  // panels are still in use.
  if (async) async->allowSceneActivation = false;
  else engine::Log::Error("UserInfo: the game scene cannot be loaded");
  co_await engine::WaitForSeconds(1.0);
  SetActive(jiankangImage, false);
  if (engine::Prefs::Current().GetInt(FIRST_PLAY_KEY, 0) != 0) {
    SetActive(UserPanel, false);
    SetActive(LogoPanel, true);
    if (auto* bridge = Bridge()) bridge->Login();
    StartRoutine(ToMainSceneRoutine());
  } else {
    SetActive(UserPanel, true);
    SetActive(LogoPanel, true);
  }
}

void UserInfo::UserAccect() {
  SetActive(LogoPanel, true);
  SetActive(privacyPanel, false);
  StartRoutine(PermissionsRoutine());
}

engine::Routine UserInfo::PermissionsRoutine() {
  co_await engine::WaitForSeconds(0.5);
  SetActive(Permissions, true);
  auto& prefs = engine::Prefs::Current();
  prefs.SetInt(FIRST_PLAY_KEY, 1);
  // Flushed at once: a player who leaves now has accepted and is not asked again.
  prefs.Save();
}

void UserInfo::PermissionsButton() {
  if (auto* bridge = Bridge()) {
    bridge->Permissions();
    bridge->Login();
  }
  StartRoutine(ToMainSceneRoutine());
}

engine::Routine UserInfo::ToMainSceneRoutine() {
  SetActive(UserPanel, false);
  SetActive(Permissions, false);
  SetActive(sliderObj, true);
  StartLoad = true;
  co_await engine::NextFrame();
}

void UserInfo::Update() { TimrUP(); }

void UserInfo::TimrUP() {
  if (!StartLoad || (async && async->allowSceneActivation)) return;
  // The bar counts frames, not load progress: at 2 per call the 49th gives 98, still below 99, and
  // the 50th gives 100 and releases the scene.
  curentNum += 2.0f;
  char label[48];
  std::snprintf(label, sizeof label, "%s%.0f%%", LOADING_PREFIX, double(curentNum));
  if (sliderText) sliderText->SetText(label);
  if (slider) slider->SetValue(curentNum / 100.0f);
  if (curentNum >= 99.0f) {
    if (sliderText) sliderText->SetText(LOADING_DONE);
    if (slider) slider->SetValue(1.0f);
    if (async) {
      async->allowSceneActivation = true;
    } else {
      // Nothing to release: stop counting instead of running past 100 %.
      StartLoad = false;
    }
  }
}

void UserInfo::OpenUrl() { engine::platform::OpenUrl(BuildSettings::Current().PublisherPrivacyPageUrl); }

void UserInfo::Quit() { engine::Engine::Current().RequestQuit(); }

void UserInfo::LoadScene(const std::string& NAME) { engine::Engine::Current().scenes().LoadSceneAsync(NAME); }

}  // namespace ru::tovrik::publisher
