#pragma once
#include <string>

#include "packages/native_sdk/DesktopNativeSdk.h"

namespace engine {
class Engine;
}

namespace ru::tovrik::publisher {

// Installs the desktop emulation of the publisher's native SDK on an engine under the build's class
// names (the proxy, the tools class), answering advertisements as `ads` says. Desktop runs call it before
// the start scene loads; the Android build has the real SDK instead.
native_sdk::DesktopNativeSdk& InstallDesktopSdk(engine::Engine& engine, native_sdk::AdsMode ads = native_sdk::AdsMode::Ok);

}  // namespace ru::tovrik::publisher
