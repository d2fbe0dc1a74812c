#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/platform/JavaBridge.h"
#include "packages/native_sdk/PlaytestLog.h"

namespace engine {
class Node;
}

namespace native_sdk {

// How the emulated SDK answers advertisement requests.
enum class AdsMode {
  Ok,           // the advertisement plays for adSeconds, then succeeds (and rewards a rewarded video)
  Unavailable,  // no advertisement to show: "onAdFailed" at once
  Fail,         // the advertisement starts, then fails after failAfterSeconds
};

// Parses "ok", "unavailable" or "fail"; nullopt otherwise.
std::optional<AdsMode> ParseAdsMode(const std::string& text);

struct NativeSdkOptions {
  std::string proxyClassName;                                  // the SDK's proxy class the game calls
  std::string toolsClassName = "com.ostrel.ads.utils.OstrelTools";
  std::string gameObjectName = "OstrelSDKManager";              // scene object that receives the answers
  std::string callbackMethod = "NativeCallGame";
  AdsMode ads = AdsMode::Ok;
  double adSeconds = 5.0;        // real seconds an advertisement stays on screen
  double failAfterSeconds = 1.0;  // real seconds before a failing advertisement reports the failure
  double closeAfterSeconds = 3.0;  // real seconds of countdown before the close (or skip) button appears
  std::string analyticsAppId = "desktop-analytics";              // answer of getTdid
  std::string channel = "desktop";                               // answer of getTdChannel
  std::string playtestFile;  // where to append the playtest records ("" records nothing); see PlaytestLog
};

// One call the game made into the native side (static or instance).
struct SdkCall {
  std::string className;
  std::string method;
  std::vector<std::string> args;  // strings as passed; other values as "<object>", numbers in decimal
  double realTime = 0.0;
};

// What is on the emulated screen now.
struct AdOnScreen {
  std::string kind;  // "banner", "interstitial", "reward", "full"
  std::string position;
  double secondsLeft = 0.0;
  bool closable = false;
};

// Desktop emulation of the publisher's native SDK: the proxy class, the tools class, and the Android
// classes the game touches (player activity, toast). Advertisements are shown on the desktop overlay (a
// full-screen panel with a countdown and a close button; banners as a strip; toasts) for a few seconds of
// real time (the engine's clock, so tests run on the virtual clock), then the answers
// come back as JSON messages through the Java bridge on the main thread, as the real SDK would send them.
class DesktopNativeSdk final : public engine::EngineService {
 public:
  explicit DesktopNativeSdk(engine::Engine& engine);
  ~DesktopNativeSdk() override;

  // Registers the Java classes under the configured names (again on every call).
  void Configure(NativeSdkOptions options);
  const NativeSdkOptions& options() const { return _options; }
  void SetAdsMode(AdsMode mode) { _options.ads = mode; }

  // Every call received, in order.
  std::vector<SdkCall> calls() const;
  // Calls of one method, in order.
  std::vector<SdkCall> CallsOf(const std::string& method) const;
  void ClearCalls();
  std::optional<AdOnScreen> adOnScreen() const;
  // The overlay's close button: a full-screen video or interstitial ends at once (success); a rewarded
  // video closed before its end fails without a reward. Ignored while nothing closable is shown (before
  // closeAfterSeconds, as real advertisements hold their close button back).
  void CloseAd();
  // Texts of every toast shown, in order; the one on screen now ("" when none).
  std::vector<std::string> toasts() const;
  std::string toastOnScreen() const;
  // Called with true when an advertisement's panel covers the game and with false when it goes (the
  // desktop holds the game's sound meanwhile); one hook, replaced by the next call.
  void SetAdPanelHook(std::function<void(bool shown)> hook) { _adPanelHook = std::move(hook); }

  // An integration event the game reports (level start and finish, advertisements, rewarded videos ...):
  // appended to the playtest records, as the publisher's analytics back-end would receive it.
  void RecordEvent(const std::string& name, const nlohmann::json& params);
  const PlaytestLog& playtest() const { return _playtest; }

  // Backend entry points (main thread).
  std::optional<engine::platform::JavaValue> ProxyCall(const std::string& method,
                                                       const std::vector<engine::platform::JavaValue>& args);
  std::optional<engine::platform::JavaValue> ToolsCall(const std::string& method,
                                                       const std::vector<engine::platform::JavaValue>& args);
  void Record(const std::string& className, const std::string& method,
              const std::vector<engine::platform::JavaValue>& args);
  void QueueUiThread(engine::platform::JavaRunnable runnable);
  void ShowToast(const std::string& text, double seconds);

 private:
  struct Ad {
    std::string kind;
    std::string position;
    int callbackObj = 1;
    double start = 0.0;
    double end = 0.0;
    bool failing = false;
    bool closed = false;  // the player pressed the overlay's close button
  };
  void Tick();
  void StartAd(const std::string& kind, const std::string& position, int callbackObj);
  void FinishAd(bool success, const std::string& reason);
  void Send(const std::string& function, const std::string& message, const std::string& position, int callbackObj);
  void ShowAdPanel();
  void CloseAdPanel();
  bool AdClosable(double now) const;
  void RegisterClasses();
  void UnregisterClasses();
  double Now() const;

  engine::Engine& _engine;
  NativeSdkOptions _options;
  int _tickCallback = 0;
  mutable std::mutex _mutex;
  std::vector<SdkCall> _calls;
  std::optional<Ad> _ad;
  std::vector<std::string> _toasts;
  std::string _toast;
  double _toastEnd = 0.0;
  std::vector<engine::platform::JavaRunnable> _uiQueue;
  std::vector<std::pair<std::string, std::shared_ptr<engine::platform::JavaClassBackend>>> _registered;
  int _panel = 0;  // the advertisement's panel on the desktop overlay
  PlaytestLog _playtest;
  std::function<void(bool)> _adPanelHook;
};

}  // namespace native_sdk
