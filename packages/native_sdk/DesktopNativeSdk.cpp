/*
 * Emulates an Android advertising SDK on the desktop. Backends registered with JavaBridge pass the
 * game's Java calls to DesktopNativeSdk, which records them, plays timed advertisements and
 * toasts, and answers the game with JSON messages. At most one advertisement runs at a time, held
 * in _ad from StartAd to FinishAd. Tick, called once per frame in the input phase, runs the posted
 * runnables, ends advertisements and expires toasts, so without it nothing that depends on time
 * would progress.
 */
#include "packages/native_sdk/DesktopNativeSdk.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/DesktopOverlay.h"

namespace native_sdk {
namespace {

using engine::platform::JavaObject;
using engine::platform::JavaRunnable;
using engine::platform::JavaValue;

constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kContextClass = "android.content.Context";
constexpr const char* kToastClass = "android.widget.Toast";
// Fixed handles for the single activity and its context; ActivityBackend refuses calls on any
// other id.
constexpr uint64_t kActivityId = 1;
constexpr uint64_t kContextId = 2;
// These values travel back to the game as callbackObj in each message, so changing one changes
// what the game receives.
constexpr int kCallbackBanner = 0;
constexpr int kCallbackInterstitial = 1;
constexpr int kCallbackReward = 2;
constexpr double kToastLongSeconds = 3.5;
constexpr double kToastShortSeconds = 2.0;

// Text form of an argument for the call record. Doubles go through std::to_string and get six
// decimals, so 0.5 is recorded as "0.500000"; objects and runnables leave only a marker, without
// their identity.
std::string ArgText(const JavaValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* l = std::get_if<int64_t>(&v)) return std::to_string(*l);
  if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (std::holds_alternative<JavaObject>(v)) return "<object>";
  if (std::holds_alternative<JavaRunnable>(v)) return "<runnable>";
  return "null";
}

// A missing argument and one that is not a string both give "", so a badly typed position does not
// reject the call.
std::string StringArg(const std::vector<JavaValue>& args, size_t i) {
  if (i < args.size())
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  return "";
}

// Holds a plain pointer to the SDK, which must outlive the registration; the destructor of
// DesktopNativeSdk unregisters the backends for that reason. As in the other backends, nullopt
// means the call is not handled, while an empty JavaValue is the answer of a handled call without
// a result.
class ProxyBackend final : public engine::platform::JavaClassBackend {
 public:
  explicit ProxyBackend(DesktopNativeSdk* sdk) : _sdk(sdk) {}
  std::optional<JavaValue> CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
    return _sdk->ProxyCall(method, args);
  }

 private:
  DesktopNativeSdk* _sdk;
};

class ToolsBackend final : public engine::platform::JavaClassBackend {
 public:
  explicit ToolsBackend(DesktopNativeSdk* sdk) : _sdk(sdk) {}
  std::optional<JavaValue> CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
    return _sdk->ToolsCall(method, args);
  }

 private:
  DesktopNativeSdk* _sdk;
};

// The engine's player class: hands out the one running activity.
class PlayerBackend final : public engine::platform::JavaClassBackend {
 public:
  std::optional<JavaValue> CallStatic(const std::string&, const std::vector<JavaValue>&) override {
    return std::nullopt;
  }
  std::optional<JavaValue> GetStatic(const std::string& field) override {
    if (field == "currentActivity") return JavaValue(JavaObject(kActivityClass, kActivityId));
    return std::nullopt;
  }
};

class ActivityBackend final : public engine::platform::JavaClassBackend {
 public:
  explicit ActivityBackend(DesktopNativeSdk* sdk) : _sdk(sdk) {}
  std::optional<JavaValue> CallStatic(const std::string&, const std::vector<JavaValue>&) override {
    return std::nullopt;
  }
  std::optional<JavaValue> CallInstance(uint64_t id, const std::string& method,
                                        const std::vector<JavaValue>& args) override {
    if (id != kActivityId) return std::nullopt;
    // Recorded before the method is examined, so calls the emulation does not handle appear in the
    // record too.
    _sdk->Record(kActivityClass, method, args);
    if (method == "getApplicationContext") return JavaValue(JavaObject(kContextClass, kContextId));
    if (method == "runOnUiThread") {
      if (args.size() != 1 || !std::holds_alternative<JavaRunnable>(args[0])) return std::nullopt;
      // Queued rather than run here, so the caller continues first and the runnable executes in a
      // later Tick.
      _sdk->QueueUiThread(std::get<JavaRunnable>(args[0]));
      return JavaValue();
    }
    return std::nullopt;
  }

 private:
  DesktopNativeSdk* _sdk;
};

class ContextBackend final : public engine::platform::JavaClassBackend {
 public:
  std::optional<JavaValue> CallStatic(const std::string&, const std::vector<JavaValue>&) override {
    return std::nullopt;
  }
};

// Emulates the two-step toast: makeText stores the text and duration under a new id, and show
// looks the id up and displays it. The first makeText with duration 1 gets id 100 and 3.5 seconds.
// Calling show removes the entry, so a second show on the same object is not handled.
class ToastBackend final : public engine::platform::JavaClassBackend {
 public:
  explicit ToastBackend(DesktopNativeSdk* sdk) : _sdk(sdk) {}
  std::optional<JavaValue> GetStatic(const std::string& field) override {
    if (field == "LENGTH_LONG") return JavaValue(int32_t(1));
    if (field == "LENGTH_SHORT") return JavaValue(int32_t(0));
    return std::nullopt;
  }
  std::optional<JavaValue> CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
    if (method != "makeText" || args.size() != 3) return std::nullopt;
    _sdk->Record(kToastClass, method, args);
    // Any duration that is not a 32-bit integer equal to 1 ends up as a short toast.
    int32_t duration = std::holds_alternative<int32_t>(args[2]) ? std::get<int32_t>(args[2]) : 0;
    uint64_t id = _nextId++;
    _toasts[id] = {StringArg(args, 1), duration == 1 ? kToastLongSeconds : kToastShortSeconds};
    return JavaValue(JavaObject(kToastClass, id));
  }
  std::optional<JavaValue> CallInstance(uint64_t id, const std::string& method,
                                        const std::vector<JavaValue>& args) override {
    auto it = _toasts.find(id);
    if (it == _toasts.end() || method != "show") return std::nullopt;
    _sdk->Record(kToastClass, method, args);
    _sdk->ShowToast(it->second.first, it->second.second);
    _toasts.erase(it);
    return JavaValue();
  }

 private:
  DesktopNativeSdk* _sdk;
  uint64_t _nextId = 100;
  std::map<uint64_t, std::pair<std::string, double>> _toasts;
};

}  // namespace

// The match is exact and case-sensitive, so "OK" gives nullopt and the caller has to choose what
// to do.
std::optional<AdsMode> ParseAdsMode(const std::string& text) {
  if (text == "ok") return AdsMode::Ok;
  if (text == "unavailable") return AdsMode::Unavailable;
  if (text == "fail") return AdsMode::Fail;
  return std::nullopt;
}

DesktopNativeSdk::DesktopNativeSdk(engine::Engine& engine) : _engine(engine) {
  _tickCallback = engine.AddPhaseCallback(engine::FramePhase::Input, -900, [this] { Tick(); });
}

DesktopNativeSdk::~DesktopNativeSdk() {
  // No overlay calls here: at engine shutdown the overlay service may already be gone.
  UnregisterClasses();
  // The callback captures this, so it must be removed before the object goes away.
  _engine.RemovePhaseCallback(_tickCallback);
  _playtest.Close(Now());
}

// May be called again to change the options. The old classes are unregistered first, since the
// proxy and tools classes may get new names. A playtest file with an unchanged path stays open and
// continues; an empty path closes the log.
void DesktopNativeSdk::Configure(NativeSdkOptions options) {
  UnregisterClasses();
  _options = std::move(options);
  RegisterClasses();
  if (!_options.playtestFile.empty() && _options.playtestFile != _playtest.path()) _playtest.Open(_options.playtestFile, Now());
  else if (_options.playtestFile.empty()) _playtest.Close(Now());
}

void DesktopNativeSdk::RecordEvent(const std::string& name, const nlohmann::json& params) { _playtest.Event(name, params, Now()); }

// An empty proxy or tools class name means that class is not offered at all; the platform classes
// are registered regardless. New backends are created each time, so toasts made but not yet shown
// are forgotten on a new Configure.
void DesktopNativeSdk::RegisterClasses() {
  _registered.clear();
  if (!_options.proxyClassName.empty())
    _registered.emplace_back(_options.proxyClassName, std::make_shared<ProxyBackend>(this));
  if (!_options.toolsClassName.empty())
    _registered.emplace_back(_options.toolsClassName, std::make_shared<ToolsBackend>(this));
  _registered.emplace_back(engine::platform::kPlayerClassName, std::make_shared<PlayerBackend>());
  _registered.emplace_back(kActivityClass, std::make_shared<ActivityBackend>(this));
  _registered.emplace_back(kContextClass, std::make_shared<ContextBackend>());
  _registered.emplace_back(kToastClass, std::make_shared<ToastBackend>(this));
  for (auto& [name, backend] : _registered) engine::platform::JavaBridge::RegisterClass(name, backend);
}

void DesktopNativeSdk::UnregisterClasses() {
  for (auto& [name, backend] : _registered) engine::platform::JavaBridge::UnregisterClass(name, backend.get());
  _registered.clear();
}

double DesktopNativeSdk::Now() const { return engine::Time::realtimeSinceStartupAsDouble(); }

void DesktopNativeSdk::Record(const std::string& className, const std::string& method,
                              const std::vector<JavaValue>& args) {
  // The entry is built before the lock is taken, so the mutex covers only the change to _calls.
  SdkCall call{className, method, {}, Now()};
  for (auto& a : args) call.args.push_back(ArgText(a));
  std::lock_guard lock(_mutex);
  _calls.push_back(std::move(call));
}

// Returns a copy made under the lock, so the caller can walk it while further calls are recorded.
std::vector<SdkCall> DesktopNativeSdk::calls() const {
  std::lock_guard lock(_mutex);
  return _calls;
}

std::vector<SdkCall> DesktopNativeSdk::CallsOf(const std::string& method) const {
  std::lock_guard lock(_mutex);
  std::vector<SdkCall> out;
  for (auto& c : _calls)
    if (c.method == method) out.push_back(c);
  return out;
}

void DesktopNativeSdk::ClearCalls() {
  std::lock_guard lock(_mutex);
  _calls.clear();
}

// A call is handled only when both the name and the exact number of arguments match; otherwise it
// returns nullopt and is not recorded here. The single argument of the advertisement methods is
// the position, which is echoed in every answer.
std::optional<JavaValue> DesktopNativeSdk::ProxyCall(const std::string& method, const std::vector<JavaValue>& args) {
  auto requireArgs = [&](size_t n) { return args.size() == n; };
  if (method == "showBannerAd" && requireArgs(1)) {
    Record(_options.proxyClassName, method, args);
    // A banner does not go through StartAd: it has no timer, does not occupy _ad and is answered
    // at once. In this path Fail behaves like Unavailable, because only Ok shows a banner.
    _playtest.Ad("banner", StringArg(args, 0), _options.ads == AdsMode::Ok ? "shown" : "unavailable", Now());
    if (_options.ads == AdsMode::Ok) {
      _engine.Service<engine::DesktopOverlay>().ShowBanner("Advertisement banner");
      Send("onAdSuccess", "banner shown", StringArg(args, 0), kCallbackBanner);
    } else
      Send("onAdFailed", "no banner available", StringArg(args, 0), kCallbackBanner);
    return JavaValue();
  }
  if (method == "showInterstitialAd" && requireArgs(1)) {
    Record(_options.proxyClassName, method, args);
    StartAd("interstitial", StringArg(args, 0), kCallbackInterstitial);
    return JavaValue();
  }
  if (method == "showRewardAd" && requireArgs(1)) {
    Record(_options.proxyClassName, method, args);
    StartAd("reward", StringArg(args, 0), kCallbackReward);
    return JavaValue();
  }
  if (method == "fullRewardAd" && requireArgs(1)) {
    Record(_options.proxyClassName, method, args);
    // Full-screen videos answer with the interstitial callback value; only the kind "full" tells
    // them apart inside the emulation.
    StartAd("full", StringArg(args, 0), kCallbackInterstitial);
    return JavaValue();
  }
  // These calls send no message back to the game. Login and Permissions only write a log line,
  // while exitGame also asks the engine to quit.
  if ((method == "Permissions" || method == "Login" || method == "exitGame") && requireArgs(0)) {
    Record(_options.proxyClassName, method, args);
    if (method == "Login") engine::Log::Info("NativeSdk: player signed in (desktop account)");
    if (method == "Permissions") engine::Log::Info("NativeSdk: permissions granted");
    if (method == "exitGame") {
      engine::Log::Info("NativeSdk: exit requested");
      _engine.RequestQuit();
    }
    return JavaValue();
  }
  return std::nullopt;
}

std::optional<JavaValue> DesktopNativeSdk::ToolsCall(const std::string& method, const std::vector<JavaValue>& args) {
  // Both tools methods take the activity as their only argument, and its class name is checked, so
  // passing the context object instead is not handled.
  bool activityArg = args.size() == 1 && std::holds_alternative<JavaObject>(args[0]) &&
                     std::get<JavaObject>(args[0]).className() == kActivityClass;
  if (!activityArg) return std::nullopt;
  if (method == "getTdid") {
    Record(_options.toolsClassName, method, args);
    return JavaValue(_options.analyticsAppId);
  }
  if (method == "getTdChannel") {
    Record(_options.toolsClassName, method, args);
    return JavaValue(_options.channel);
  }
  return std::nullopt;
}

// Starts the timed advertisement or answers onAdFailed at once. The end time is fixed here: with a
// start of 100 and adSeconds of 15 it ends at 115, whereas in Fail mode failAfterSeconds replaces
// adSeconds. The final answer comes later from FinishAd.
void DesktopNativeSdk::StartAd(const std::string& kind, const std::string& position, int callbackObj) {
  // Checked before the mode, so a second request is refused and the running advertisement
  // continues untouched.
  if (_ad) {
    Send("onAdFailed", "an advertisement is already showing", position, callbackObj);
    return;
  }
  if (_options.ads == AdsMode::Unavailable) {
    engine::Log::Info("NativeSdk: no advertisement available");
    _playtest.Ad(kind, position, "unavailable", Now());
    Send("onAdFailed", "no advertisement available", position, callbackObj);
    return;
  }
  Ad ad;
  ad.kind = kind;
  ad.position = position;
  ad.callbackObj = callbackObj;
  ad.start = Now();
  ad.failing = _options.ads == AdsMode::Fail;
  ad.end = ad.start + (ad.failing ? _options.failAfterSeconds : _options.adSeconds);
  // Must be set before ShowAdPanel, which reads the kind and times from _ad.
  _ad = ad;
  engine::Log::Info("NativeSdk: showing " + kind + " advertisement");
  _playtest.Ad(kind, position, "shown", Now());
  ShowAdPanel();
}

// Requires a running advertisement, since _ad is dereferenced without a test. The countdown starts
// from the full length, and Tick then updates it with the remaining time.
void DesktopNativeSdk::ShowAdPanel() {
  engine::OverlayPanel panel;
  panel.title = _ad->kind == "reward" ? "Rewarded video" : _ad->kind == "full" ? "Full-screen video" : "Interstitial";
  panel.message = _ad->kind == "reward" ? "Watch to the end for the reward" : "Advertisement";
  panel.countdownSeconds = _ad->end - _ad->start;
  panel.closeLabel = _ad->kind == "reward" ? "Skip" : "Close";
  panel.onClose = [this] {
    if (_ad) _ad->closed = true;  // handled in the next tick, outside the overlay's input pass
  };
  _panel = _engine.Service<engine::DesktopOverlay>().ShowPanel(std::move(panel));
  if (_adPanelHook) _adPanelHook(true);
}

void DesktopNativeSdk::CloseAdPanel() {
  // Zero means that no panel is open, which makes a repeated call harmless and keeps the hook from
  // being told twice.
  if (_panel == 0) return;
  // TryService is used because the overlay may be absent; the panel id is reset and the hook
  // called either way.
  if (auto* overlay = _engine.TryService<engine::DesktopOverlay>()) overlay->ClosePanel(_panel);
  _panel = 0;
  if (_adPanelHook) _adPanelHook(false);
}

// Ends the running advertisement and reports the result; does nothing when none is running.
void DesktopNativeSdk::FinishAd(bool success, const std::string& reason) {
  if (!_ad) return;
  // The state is copied and _ad cleared before any message goes out, so a game that reacts by
  // requesting another advertisement is not refused because of this one.
  Ad ad = *_ad;
  _ad.reset();
  CloseAdPanel();
  _playtest.Ad(ad.kind, ad.position, success ? "finished" : ad.closed ? "closed" : "failed", Now());
  if (!success) {
    Send("onAdFailed", reason, ad.position, ad.callbackObj);
    return;
  }
  // A completed reward advertisement sends two messages, onReward first and then onAdSuccess. The
  // other kinds send only onAdSuccess.
  if (ad.kind == "reward") Send("onReward", "reward granted", ad.position, ad.callbackObj);
  Send("onAdSuccess", "advertisement finished", ad.position, ad.callbackObj);
}

// With closeAfterSeconds of 5, an advertisement started at 100 becomes closable at 105.
bool DesktopNativeSdk::AdClosable(double now) const { return _ad && now - _ad->start >= _options.closeAfterSeconds; }

// Ignored until the advertisement is closable. Leaving a reward video early counts as a failure
// and gives no reward, while the other kinds count as finished successfully.
void DesktopNativeSdk::CloseAd() {
  if (!AdClosable(Now())) return;
  if (_ad->kind == "reward")
    FinishAd(false, "closed before the end");
  else
    FinishAd(true, "");
}

std::optional<AdOnScreen> DesktopNativeSdk::adOnScreen() const {
  if (!_ad) return std::nullopt;
  AdOnScreen s;
  s.kind = _ad->kind;
  s.position = _ad->position;
  // Clamped because the end may have passed before the next Tick finishes the advertisement.
  s.secondsLeft = std::max(0.0, _ad->end - Now());
  s.closable = AdClosable(Now());
  return s;
}

void DesktopNativeSdk::Send(const std::string& function, const std::string& message, const std::string& position,
                            int callbackObj) {
  // For a reward at position "shop" the text is
  // {"callbackObj":2,"function":"onReward","message":"reward granted","position":"shop"}; the
  // library sorts the keys by default.
  nlohmann::json j = {{"function", function}, {"message", message}, {"position", position}, {"callbackObj", callbackObj}};
  engine::platform::JavaBridge::SendMessageToGame(_options.gameObjectName, _options.callbackMethod, j.dump());
}

void DesktopNativeSdk::QueueUiThread(JavaRunnable runnable) { _uiQueue.push_back(std::move(runnable)); }

// A new toast replaces the current one and restarts the time, while _toasts keeps every text shown
// so far.
void DesktopNativeSdk::ShowToast(const std::string& text, double seconds) {
  _toasts.push_back(text);
  _toast = text;
  _toastEnd = Now() + seconds;
  engine::Log::Info("NativeSdk: toast " + text);
  _engine.Service<engine::DesktopOverlay>().ShowToast(text, seconds);
}

std::vector<std::string> DesktopNativeSdk::toasts() const { return _toasts; }

std::string DesktopNativeSdk::toastOnScreen() const { return _toast; }

void DesktopNativeSdk::Tick() {
  // The desktop has no separate UI thread: runnables posted to it run at the start of the next frame.
  auto queue = std::move(_uiQueue);
  // A moved-from vector has unspecified contents, hence the clear. Working on the separate queue
  // also means that a runnable which posts another one does not disturb this loop; the new one
  // waits for the next frame.
  _uiQueue.clear();
  for (auto& r : queue)
    if (r) r();
  double now = Now();
  // A close request is tested before the end time, so a reward video closed in the very frame it
  // would have ended still counts as closed early. If the advertisement is not yet closable, the
  // request stays set and is tried again on the next Tick.
  if (_ad && _ad->closed) {
    CloseAd();
  } else if (_ad && now >= _ad->end) {
    // Reaching the end is a success except in Fail mode, where the shorter or longer failing run
    // ends with this reason.
    FinishAd(!_ad->failing, "playback failed");
  } else if (_ad && _panel != 0) {
    if (auto* overlay = _engine.TryService<engine::DesktopOverlay>())
      overlay->UpdatePanel(_panel, _ad->end - now, AdClosable(now));
  }
  // The text doubles as the flag for a visible toast, so clearing it is what removes the toast
  // from the screen of AdOverlayView.
  if (!_toast.empty() && now >= _toastEnd) _toast.clear();
}


}  // namespace native_sdk
