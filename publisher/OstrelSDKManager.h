#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/platform/JavaBridge.h"

namespace engine {
class Node;
}

namespace ru::tovrik::publisher {

// The only gateway to the publisher's native SDK: calls the SDK's proxy class by method name, applies
// the game's cool-downs and switches in front of the calls, and receives the SDK's answers as JSON
// messages (AndroidCallGame / NativeCallGame, addressed to this component's scene object by name).
class OstrelSDKManager final : public engine::Behaviour {
 public:
  static constexpr int CALLBACK_OBJ_BANNER = 0;
  static constexpr int CALLBACK_OBJ_INTERSTITIAL = 1;
  static constexpr int CALLBACK_OBJ_REWARD = 2;
  static constexpr int CALLBACK_OBJ_SPLASH = 3;
  static constexpr int CALLBACK_OBJ_PERMISSION = 4;
  static constexpr int CALLBACK_OBJ_GAMECENTER = 5;
  static constexpr float INTERSTITIAL_CD_TIME = 60.0f;
  static constexpr const char* LOAD_TIPS_NAME = "LoadTips";
  static constexpr const char* LOAD_TIPS_BG_NAME = "BG";

  // One message from the native side.
  struct Message {
    std::string function;
    std::string message;
    std::string position;
    int32_t callbackObj = 0;
  };

  // The bridge (the last one created), or null.
  static OstrelSDKManager* Instance() { return _instance; }

  static std::function<void()> RewardAction;
  static std::function<void()> musicResumeAction;
  static bool isFullShowTime;

  // --- designer-set
  bool isDebugPackage = false;
  float FullCdTime = 180.0f;
  bool IsShowLoadTips = false;

  // --- state
  std::unique_ptr<engine::platform::JavaClass> androidClass;
  Message message;
  float current = INTERSTITIAL_CD_TIME;
  bool ShowInterstitialCd = false;
  engine::Ref<engine::Node> AdTips;
  bool IsCd = false;
  float currentTime = 0.0f;

  // True when the proxy class is available.
  bool HasProxy() const { return androidClass && androidClass->IsValid(); }

  void ShowBanner(const std::string& position);
  void ShowInterstitial(const std::string& position);
  void ShowReward(const std::string& position, std::function<void()> AdRewardEvent,
                  std::function<void()> musicResumeEvent);
  // musicPauseEvent runs when the video request reaches the SDK; musicResumeEvent after the SDK's answer.
  void ShowFullReward(const std::string& position, std::function<void()> musicResumeEvent,
                      std::function<void()> musicPauseEvent);
  void Permissions();
  void Login();
  void GameQuit();
  // The SDK needs no start call from the game.
  void InitSDK() {}

  // Native side entries. A message that is not a JSON object of the Message form is logged and leaves
  // the bridge unchanged; the result says whether it was taken.
  bool AndroidCallGame(const std::string& msg);
  bool NativeCallGame(const std::string& msg);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    v("isDebugPackage", isDebugPackage);
    v("FullCdTime", FullCdTime);
    v("IsShowLoadTips", IsShowLoadTips);
  }

 private:
  engine::Routine FullScreenRoutine();
  // Calls a proxy method; a failing Java call is logged, never thrown into the game.
  template <class... A>
  void CallProxy(const std::string& method, A&&... args) {
    try {
      androidClass->CallStatic(method, std::forward<A>(args)...);
    } catch (const engine::platform::JavaException& e) {
      LogCallFailure(method, e.what());
    }
  }
  void LogCallFailure(const std::string& method, const std::string& what);

  static OstrelSDKManager* _instance;
  std::function<void()> _musicPauseAction;  // of the last full-screen request
};

}  // namespace ru::tovrik::publisher
