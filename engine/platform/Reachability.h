#pragma once
#include <functional>
#include <optional>

namespace engine::platform {

// How the device can reach the internet.
enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

// The platform's current reachability. Desktop: a local network when any interface other than loopback is
// up and running with an address (the desktop has no carrier data network). Cheap enough for every
// physics step: the interface list is read at most once per second.
NetworkReachability InternetReachability();

// Replaces the platform's answer (tests, flight-mode simulation); nullopt restores the platform.
void SetReachabilityOverride(std::optional<NetworkReachability> value);

}  // namespace engine::platform
