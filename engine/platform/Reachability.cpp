/*
 * Judges reachability from the state of the network interfaces, without sending anything. An
 * override wins over the cached answer, and one mutex guards both.
 */
#include "engine/platform/Reachability.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine::platform {
namespace {

std::mutex gMutex;
std::optional<NetworkReachability> gOverride;
std::optional<NetworkReachability> gCached;
std::chrono::steady_clock::time_point gCachedAt;

NetworkReachability ReadInterfaces() {
  ifaddrs* list = nullptr;
  // A failed read counts as not reachable; there is no list to free then.
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // getifaddrs may list an interface without an address.
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) found = true;
  }
  freeifaddrs(list);
  return found ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace

NetworkReachability InternetReachability() {
  std::lock_guard lock(gMutex);
  if (gOverride) return *gOverride;
  auto now = std::chrono::steady_clock::now();
  // An answer read at 10.0 s serves until 11.0 s; a call at 11.2 s reads again. The steady clock
  // keeps wall-clock changes out of this.
  if (!gCached || now - gCachedAt > std::chrono::seconds(1)) {
    gCached = ReadInterfaces();
    gCachedAt = now;
  }
  return *gCached;
}

void SetReachabilityOverride(std::optional<NetworkReachability> value) {
  std::lock_guard lock(gMutex);
  gOverride = value;
}

}  // namespace engine::platform
