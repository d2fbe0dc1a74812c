#include "publisher/ServicesStarter.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Paths.h"
#include "packages/analytics_sdk/AnalyticsSdk.h"
#include "packages/crash_reporter/CrashReporter.h"
#include "publisher/BuildSettings.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::publisher::ServicesStarter, "ServicesStarter");

namespace ru::tovrik::publisher {
namespace {

using engine::platform::JavaClass;
using engine::platform::JavaObject;

// The per-user state folder when the engine runs on the per-user data folder, else "state" below the
// engine's own data folder (tests, --data-dir).
std::string StateFolder() {
  auto user = engine::platform::Paths::ForUser();
  auto* engine = engine::Engine::TryCurrent();
  if (!engine || engine->dataDir().empty() || engine->dataDir() == user.data) return user.state;
  return engine::platform::Paths::ForUser(engine->dataDir()).state;
}

// The crash reporter a scene starts belongs to its engine: its handlers go when the engine ends, so they
// never outlive the run that installed them (a test process runs many engines).
struct CrashReporterLease {
  ~CrashReporterLease() { crash_reporter::CrashReporter::Shutdown(); }
};

}  // namespace

std::string ServicesStarter::AnalyticsFolder() { return StateFolder() + "/analytics"; }
std::string ServicesStarter::CrashFolder() { return StateFolder() + "/crashes"; }

void ServicesStarter::Start() {
  const BuildSettings& settings = BuildSettings::Current();
  std::string appId, channel;
  try {
    JavaObject activity = JavaClass(engine::platform::kPlayerClassName).GetStatic<JavaObject>("currentActivity");
    JavaClass tools(settings.SdkToolsClassName);
    appId = tools.CallStatic<std::string>("getTdid", activity);
    channel = tools.CallStatic<std::string>("getTdChannel", activity);
  } catch (const engine::platform::JavaException& e) {
    // The tools class belongs to the publisher's build; without it the analytics session still runs.
    engine::Log::Warning(std::string("ServicesStarter: tools class unavailable: ") + e.what());
  }
  if (analytics_sdk::AnalyticsSdk::Init(appId, channel, AnalyticsFolder()))
    account = analytics_sdk::AnalyticsSdk::SetAccount(analytics_sdk::AnalyticsSdk::GetDeviceId());
  crash_reporter::CrashReporter::Log(crash_reporter::CrashLogLevel::Info, settings.ApplicationTitle);
  InitCrashReporter();
}

void ServicesStarter::InitCrashReporter() {
  static engine::EngineLocal<CrashReporterLease> lease;
  lease.Get();
  crash_reporter::CrashReporter::SetDebugMode(true);
  if (crash_reporter::CrashReporter::Init(BuildSettings::Current().CrashReporterAppId, CrashFolder()))
    crash_reporter::CrashReporter::EnableExceptionHandling();
  crash_reporter::CrashReporter::Log(crash_reporter::CrashLogLevel::Info, CRASH_REPORTER_READY);
}

void ServicesStarter::OnDestroy() {
  analytics_sdk::AnalyticsSdk::End();
  engine::Log::Debug("ServicesStarter: analytics session ended");
}

}  // namespace ru::tovrik::publisher
