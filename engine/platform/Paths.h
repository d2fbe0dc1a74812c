#pragma once
#include <string>

namespace engine::platform {

// Per-user folders. With an override (the --data-dir option) everything but the cache lives below it:
// <dir>/ for the store, <dir>/logs, <dir>/pictures, <dir>/state. Otherwise the XDG defaults:
// ~/.local/share/tovrik (store), ~/.local/state/tovrik (logs, state), ~/Pictures/tovrik (pictures).
// The cache is always the XDG one (~/.cache/tovrik): it holds what this machine's GL driver compiled, like
// the driver's own shader cache beside it, so a fresh data folder starts as warm as the driver does.
struct Paths {
  std::string data;      // the preferences store and saved settings
  std::string state;     // logs, analytics records, crash reports
  std::string pictures;  // screenshots and replay GIFs
  std::string cache;     // what can be made again: the GL driver's compiled programs (made when first written)

  static Paths ForUser(const std::string& overrideDir = "");
  // Creates the store and state folders; false when one cannot be made. The pictures folder is made when
  // the first picture is saved, so a headless run leaves nothing in the player's picture folder.
  bool Create() const;
};

}  // namespace engine::platform
