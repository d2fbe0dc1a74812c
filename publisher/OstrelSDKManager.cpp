/*
 * Passes the game's advertisement, login and quit requests to the SDK's Java proxy, and turns the
 * JSON messages that come back into calls of the game's callbacks. Awake has to run first, since
 * it creates the proxy class and registers the message receivers. Update advances the two
 * cool-downs that ShowInterstitial and ShowFullReward check. The reward and music-resume callbacks
 * are static, so a new request replaces the earlier one and an answer runs whichever is stored at
 * that time.
 */
#include "publisher/OstrelSDKManager.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "publisher/BuildSettings.h"
#include "publisher/GameTools.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::publisher::OstrelSDKManager, "OstrelSDKManager");

namespace ru::tovrik::publisher {

OstrelSDKManager* OstrelSDKManager::_instance = nullptr;
std::function<void()> OstrelSDKManager::RewardAction;
std::function<void()> OstrelSDKManager::musicResumeAction;
bool OstrelSDKManager::isFullShowTime = false;

namespace {

constexpr const char* kNoAdToast = "暂无广告！";

// The bridge's static callbacks hold calls into the game of one engine's run; they go when that engine ends,
// so a later run never calls into objects that are gone.
struct StaticsLease {
  ~StaticsLease() {
    OstrelSDKManager::RewardAction = nullptr;
    OstrelSDKManager::musicResumeAction = nullptr;
    OstrelSDKManager::isFullShowTime = false;
  }
};

// Depth-first search that tests a node before its children. An inactive node ends the search of
// its branch, so nothing below it is found.
engine::Node* FindActiveByName(engine::Node* node, const std::string& name) {
  if (!node->activeInHierarchy()) return nullptr;
  if (node->name == name) return node;
  for (engine::Node* child : node->children())
    if (auto* found = FindActiveByName(child, name)) return found;
  return nullptr;
}

// The first active scene object with this name, in the loaded scene and then among the survivors.
engine::Node* FindObject(const std::string& name) {
  auto& engine = engine::Engine::Current();
  for (engine::Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (engine::Node* root : scene->GetRootGameObjects())
      if (auto* found = FindActiveByName(root, name)) return found;
  return nullptr;
}

// Fills out only when the whole message is valid; on failure it sets error and leaves out as it
// was. Absent or null members keep their defaults (empty text, 0), and unknown members are
// ignored.
bool ParseMessage(const std::string& text, OstrelSDKManager::Message& out, std::string& error) {
  // With exceptions turned off, malformed text gives a discarded value instead of throwing into
  // the caller.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  OstrelSDKManager::Message m;
  for (auto [key, field] : {std::pair{"function", &m.function}, {"message", &m.message}, {"position", &m.position}}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) {
      error = std::string("member \"") + key + "\" is not a string";
      return false;
    }
    *field = it->get<std::string>();
  }
  if (auto it = j.find("callbackObj"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        it->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
      error = "member \"callbackObj\" is not a 32-bit integer";
      return false;
    }
    m.callbackObj = int32_t(it->get<int64_t>());
  }
  out = std::move(m);
  return true;
}

}  // namespace

void OstrelSDKManager::Awake() {
  // Get() makes sure this engine has its lease, whose destructor clears the static callbacks when
  // the engine ends.
  static engine::EngineLocal<StaticsLease> lease;
  lease.Get();
  androidClass = std::make_unique<engine::platform::JavaClass>(BuildSettings::Current().SdkProxyClassName);
  _instance = this;
  node()->DontDestroyOnLoad();
  const std::string objectName = node()->name;
  engine::platform::JavaBridge::AddReceiver(objectName, "AndroidCallGame",
                                            [this](const std::string& m) { AndroidCallGame(m); }, this);
  engine::platform::JavaBridge::AddReceiver(objectName, "NativeCallGame",
                                            [this](const std::string& m) { NativeCallGame(m); }, this);
}

void OstrelSDKManager::OnDestroy() {
  // A newer bridge may have taken over _instance in its Awake; destroying the older one must not
  // clear that pointer.
  if (_instance == this) _instance = nullptr;
}

void OstrelSDKManager::Update() {
  // The back key leaves the game through the SDK on Android only; the desktop's escape stays the game's.
  if (engine::platform::RunningOnAndroid() && engine::Input::Current().GetKeyDown(engine::KeyCode::Escape)) GameQuit();
  float dt = engine::Time::deltaTime();
  // current starts at the limit, so the first interstitial is allowed at once. After a request it
  // counts up from 0, and the flag drops on the update after the limit is reached: with steps of
  // 0.5 s, 120 updates reach 60 and the 121st clears it.
  if (current < INTERSTITIAL_CD_TIME) {
    current += dt;
  } else {
    current = INTERSTITIAL_CD_TIME;
    ShowInterstitialCd = false;
  }
  // This timer starts at 0, so the first full-screen video also has to wait out FullCdTime. IsCd
  // has the opposite sense to ShowInterstitialCd: true means the wait is over and a video may be
  // requested.
  if (currentTime < FullCdTime) {
    currentTime += dt;
  } else {
    currentTime = FullCdTime;
    IsCd = true;
  }
}

void OstrelSDKManager::LogCallFailure(const std::string& method, const std::string& what) {
  engine::Log::Warning("OstrelSDKManager: " + method + " failed: " + what);
}

void OstrelSDKManager::ShowBanner(const std::string& position) {
  if (isDebugPackage || !HasProxy()) return;
  CallProxy("showBannerAd", position);
}

void OstrelSDKManager::ShowInterstitial(const std::string& position) {
  if (isDebugPackage || ShowInterstitialCd || !HasProxy()) return;
  // The cool-down starts with the request, not with the SDK's answer, so a Java call that fails
  // uses it up as well.
  current = 0.0f;
  ShowInterstitialCd = true;
  engine::Log::Info("插屏");
  CallProxy("showInterstitialAd", position);
}

void OstrelSDKManager::ShowReward(const std::string& position, std::function<void()> AdRewardEvent,
                                  std::function<void()> musicResumeEvent) {
  if (isDebugPackage) return;
  engine::Log::Info("激励视频");
  // The reward is not given here: the action stays stored until AndroidCallGame receives
  // "onReward". It is stored before the proxy call so that it is in place when the answer arrives.
  RewardAction = std::move(AdRewardEvent);
  if (!HasProxy()) {
    GameTools::AndroidToast(kNoAdToast);
    return;
  }
  CallProxy("showRewardAd", position);
}

void OstrelSDKManager::ShowFullReward(const std::string& position, std::function<void()> musicResumeEvent,
                                      std::function<void()> musicPauseEvent) {
  if (isDebugPackage) return;
  musicResumeAction = std::move(musicResumeEvent);
  _musicPauseAction = std::move(musicPauseEvent);
  // During the cool-down the callbacks above are still replaced, but no video is requested and
  // neither callback is run here.
  if (IsCd) {
    if (!AdTips && IsShowLoadTips) {
      if (engine::Node* tips = FindObject(LOAD_TIPS_NAME)) AdTips = tips->Find(LOAD_TIPS_BG_NAME);
    }
    StartRoutine(FullScreenRoutine());
  }
  engine::Log::Info(std::string("全屏视频！") + (IsShowLoadTips ? "True" : "False"));
}

// With load tips on, the SDK is called after 1 + 3 = 4 seconds, and isFullShowTime is true for
// that time. With them off, the routine goes to the proxy call without waiting.
engine::Routine OstrelSDKManager::FullScreenRoutine() {
  if (IsShowLoadTips) {
    isFullShowTime = true;
    co_await engine::WaitForSeconds(1.0);
    if (AdTips) AdTips->SetActive(false);
    co_await engine::WaitForSeconds(3.0);
    if (AdTips) AdTips->SetActive(false);
    isFullShowTime = false;
  }
  if (HasProxy()) {
    // The music holds while the video plays; the SDK's answer (NativeCallGame) resumes it.
    if (auto pause = _musicPauseAction) pause();
    CallProxy("fullRewardAd", std::string("2"));
    // The cool-down restarts only after the proxy call, and also when that call failed, because
    // CallProxy logs Java exceptions. Without a proxy IsCd stays true, so the next request is not
    // held back.
    currentTime = 0.0f;
    IsCd = false;
  }
}

void OstrelSDKManager::Permissions() {
  if (isDebugPackage || !HasProxy()) return;
  CallProxy("Permissions");
}

// Unlike Permissions and GameQuit, this also goes through in a debug package.
void OstrelSDKManager::Login() {
  if (!HasProxy()) return;
  CallProxy("Login");
}

void OstrelSDKManager::GameQuit() {
  if (isDebugPackage || !HasProxy()) return;
  CallProxy("exitGame");
}

bool OstrelSDKManager::AndroidCallGame(const std::string& msg) {
  Message parsed;
  std::string error;
  if (!ParseMessage(msg, parsed, error)) {
    engine::Log::Error("OstrelSDKManager: ignored a native message: " + error);
    return false;
  }
  // Stored before the action runs, so code called from the reward already sees the new message.
  message = std::move(parsed);
  if (message.function == "onReward") {
    // A copy: the action may replace itself (a new ShowReward from inside the reward).
    if (auto action = RewardAction) action();
  }
  // "onAdFailed", "onAdSuccess" and anything else: nothing to do.
  return true;
}

// A reward runs before the music resumes, because AndroidCallGame handles the message first. Every
// valid message resumes the music, whatever its function, so "onAdFailed" does too; a rejected one
// does not. The action stays stored and runs again on the next message.
bool OstrelSDKManager::NativeCallGame(const std::string& msg) {
  if (!AndroidCallGame(msg)) return false;
  if (auto action = musicResumeAction) action();
  return true;
}

}  // namespace ru::tovrik::publisher
