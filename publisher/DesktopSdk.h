#pragma once
#include <string>

#include "packages/native_sdk/DesktopNativeSdk.h"

namespace engine {
class Engine;
}

namespace ru::tovrik::publisher {

// Installs the desktop emulation of the publisher's native SDK on an engine under the build's class
// names (the proxy, the tools class), answering advertisements as `ads` says. Desktop runs call it before
// the start scene loads; the Android build has the real SDK instead. With a `playtestFile` the stand-in
// also receives every analytics event the game reports and appends it there (see native_sdk::PlaytestLog).
native_sdk::DesktopNativeSdk& InstallDesktopSdk(engine::Engine& engine, native_sdk::AdsMode ads = native_sdk::AdsMode::Ok,
                                                const std::string& playtestFile = "");

}  // namespace ru::tovrik::publisher
