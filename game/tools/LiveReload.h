#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace engine {
class Engine;
}

namespace ru::tovrik::game::tools {

// Live reload of the content a designer edits while the game runs (`tovrik play --watch`): the level
// templates (Prefabs/Levels), the mechanism templates (Prefabs/Mechanisms), the static data (StaticData
// and the records under Data/) and the localization table (Localization/), all under the engine's
// content folder. Every `interval` seconds of real time, at the end of a frame, it compares the files'
// times and sizes with what it saw before. Changed files are first loaded on their own; when every one
// of them loads, the resource cache is dropped, the static data is read again into the record the game
// holds, the terms are read again, and the level being played is reloaded in place (same level index).
// When one does not load, its error is shown on the desktop overlay and nothing is dropped: the game
// keeps running on the last good version until a later change fixes the file.
class LiveReload {
 public:
  enum class Outcome { Unchanged, Reloaded, Broken };

  LiveReload(engine::Engine& engine, double intervalSeconds = 0.5);
  ~LiveReload();
  LiveReload(const LiveReload&) = delete;
  LiveReload& operator=(const LiveReload&) = delete;

  // Looks at the files now (the frame hook calls it every interval).
  Outcome CheckNow();
  // The error on the overlay while a file does not load ("" when none).
  const std::string& error() const { return _error; }
  int reloads() const { return _reloads; }

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> Scan() const;
  // Loads one file on its own; "" when it loads, else the reason.
  std::string Check(const std::string& file) const;
  void Apply(const std::set<std::string>& changed);
  void ShowError(const std::string& error);
  void HideError();

  engine::Engine& _engine;
  std::string _resources;  // <content folder>/Resources
  double _interval;
  double _nextCheck = 0.0;
  int _callback = 0;
  std::map<std::string, Stamp> _seen;
  std::set<std::string> _pending;  // changed files not applied yet (a broken one holds them back)
  std::string _error;
  int _panel = 0;
  int _reloads = 0;
};

}  // namespace ru::tovrik::game::tools
