#include "publisher/DesktopSdk.h"

#include "engine/core/Engine.h"
#include "publisher/BuildSettings.h"

namespace ru::tovrik::publisher {

native_sdk::DesktopNativeSdk& InstallDesktopSdk(engine::Engine& engine, native_sdk::AdsMode ads) {
  auto& sdk = engine.Service<native_sdk::DesktopNativeSdk>();
  native_sdk::NativeSdkOptions options;
  options.proxyClassName = BuildSettings::Current().SdkProxyClassName;
  options.toolsClassName = BuildSettings::Current().SdkToolsClassName;
  options.ads = ads;
  sdk.Configure(options);
  return sdk;
}

}  // namespace ru::tovrik::publisher
