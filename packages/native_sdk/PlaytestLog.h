#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace native_sdk {

// Playtest records of the desktop SDK: what a studio's analytics back-end would receive, appended as
// JSON lines to one file per player (PlaytestLog::FILE_NAME in the state folder). Each line is an object
//   {"session":"<id>","t":<seconds since the session start>,"epoch":<unix seconds>,"kind":...,...}
// with kind "session_start", "session_end", "event" (an integration event: "name" and "params" as the
// game sent them) or "ad" (an advertisement the SDK showed: "ad" = "interstitial", "reward", "full" or
// "banner", "position", "result" = "shown", "unavailable", "finished", "failed" or "closed").
// Writing is best effort: a file that cannot be opened is logged once and the game plays on.
class PlaytestLog {
 public:
  static constexpr const char* FILE_NAME = "playtest.jsonl";

  PlaytestLog() = default;
  ~PlaytestLog();
  PlaytestLog(const PlaytestLog&) = delete;
  PlaytestLog& operator=(const PlaytestLog&) = delete;

  // Opens `file` for appending (making its folder) and writes "session_start". A log already open is
  // closed first. False (logged) when the file cannot be opened.
  bool Open(const std::string& file, double now);
  // Writes "session_end" and closes; nothing when not open.
  void Close(double now);
  bool isOpen() const { return _file != nullptr; }
  const std::string& path() const { return _path; }

  // One integration event, as the game sent it.
  void Event(const std::string& name, const nlohmann::json& params, double now);
  // One advertisement step.
  void Ad(const std::string& kind, const std::string& position, const std::string& result, double now);

 private:
  void Write(nlohmann::ordered_json record, double now);

  std::mutex _mutex;
  std::FILE* _file = nullptr;
  std::string _path;
  std::string _session;
  double _start = 0.0;
};

}  // namespace native_sdk
