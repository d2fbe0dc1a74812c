#include "publisher/DesktopSdk.h"

#include "engine/core/Engine.h"
#include "publisher/BuildSettings.h"
#include "publisher/SdkEventBackend.h"

namespace ru::tovrik::publisher {

native_sdk::DesktopNativeSdk& InstallDesktopSdk(engine::Engine& engine, native_sdk::AdsMode ads, const std::string& playtestFile) {
  auto& sdk = engine.Service<native_sdk::DesktopNativeSdk>();
  native_sdk::NativeSdkOptions options;
  options.proxyClassName = BuildSettings::Current().SdkProxyClassName;
  options.toolsClassName = BuildSettings::Current().SdkToolsClassName;
  options.ads = ads;
  options.playtestFile = playtestFile;
  bool recording = sdk.playtest().isOpen();  // installed before: the back-end is already on its way
  sdk.Configure(options);
  if (!playtestFile.empty() && !recording) SdkEventBackend::AttachWhenGameStarts(engine);
  return sdk;
}

}  // namespace ru::tovrik::publisher
