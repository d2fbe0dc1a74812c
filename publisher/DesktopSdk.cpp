#include "publisher/DesktopSdk.h"

#include "engine/core/Engine.h"
#include "packages/audio/AudioSystem.h"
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
  // The game's sound holds while an advertisement covers it, as it would behind the real SDK's activity.
  sdk.SetAdPanelHook([&engine](bool shown) {
    auto* sound = shown ? &engine.Service<audio::AudioSystem>() : engine.TryService<audio::AudioSystem>();
    if (sound) sound->SetPaused(audio::PauseReason::Advertisement, shown);
  });
  return sdk;
}

}  // namespace ru::tovrik::publisher
