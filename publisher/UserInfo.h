#pragma once
#include <memory>
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AsyncOperation;
class Node;
class Slider;
class Text;
}  // namespace engine

namespace ru::tovrik::publisher {

// The start scene: health notice, the privacy agreement and permission panels on the first launch, the
// sign-in through the SDK bridge, and the loading bar while the first game scene loads in the background
// (its activation held until the bar reaches 100 %).
class UserInfo final : public engine::Behaviour {
 public:
  static constexpr const char* FIRST_PLAY_KEY = "FirstPlay";
  static constexpr int GAME_SCENE_BUILD_INDEX = 1;
  static constexpr const char* LOADING_PREFIX = "加载：";
  static constexpr const char* LOADING_DONE = "100%";

  // --- designer-set scene references
  engine::Ref<engine::Node> UserPanel;
  engine::Ref<engine::Node> LogoPanel;
  engine::Ref<engine::Node> jiankangImage;
  engine::Ref<engine::Node> Permissions;
  engine::Ref<engine::Node> privacyPanel;
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Node> sliderObj;
  engine::Ref<engine::Text> sliderText;

  // --- state
  std::shared_ptr<engine::AsyncOperation> async;
  float curentNum = 0.0f;
  bool StartLoad = false;

  // Button operations.
  void OpenUrl();
  void Quit();
  void UserAccect();
  void PermissionsButton();
  // Begins loading a scene by name in the background (activation not held).
  void LoadScene(const std::string& NAME);

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v("UserPanel", UserPanel);
    v("LogoPanel", LogoPanel);
    v("jiankangImage", jiankangImage);
    v("Permissions", Permissions);
    v("privacyPanel", privacyPanel);
    v("slider", slider);
    v("sliderObj", sliderObj);
    v("sliderText", sliderText);
  }
  static void Actions(engine::ActionTable<UserInfo>& t) {
    t("OpenUrl", &UserInfo::OpenUrl);
    t("Quit", &UserInfo::Quit);
    t("UserAccect", &UserInfo::UserAccect);
    t("PermissionsButton", &UserInfo::PermissionsButton);
    t("LoadScene", &UserInfo::LoadScene);
  }

 private:
  engine::Routine OpeningRoutine();
  engine::Routine PermissionsRoutine();
  engine::Routine ToMainSceneRoutine();
  // The loading bar's per-frame step.
  void TimrUP();
  static void SetActive(const engine::Ref<engine::Node>& node, bool active);
};

}  // namespace ru::tovrik::publisher
