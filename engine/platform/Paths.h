#pragma once
#include <string>

namespace engine::platform {

// Per-user folders. With an override (the --data-dir option) everything lives below it:
// <dir>/ for the store, <dir>/logs, <dir>/pictures, <dir>/state. Otherwise the XDG defaults:
// ~/.local/share/tovrik (store), ~/.local/state/tovrik (logs, state), ~/Pictures/tovrik (pictures).
struct Paths {
  std::string data;      // the preferences store and saved settings
  std::string state;     // logs, analytics records, crash reports
  std::string pictures;  // screenshots and replay GIFs

  static Paths ForUser(const std::string& overrideDir = "");
  // Creates the store and state folders; false when one cannot be made. The pictures folder is made when
  // the first picture is saved, so a headless run leaves nothing in the player's picture folder.
  bool Create() const;
};

}  // namespace engine::platform
