#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/json/Json.h"

namespace engine::platform {

// The engine's analytics service: custom events and the application's pause notifications, appended as
// one JSON object per line to "analytics.jsonl" in the engine's data folder. Lines are flushed as they are
// written, so a crash loses at most the line being written. Without a data folder, or when the file cannot
// be opened, events are counted and dropped (logged once).
//
// Line forms:
//   {"event":"custom","name":"level_start","utc":1766491234,"time":12.5,"frame":42}
//   {"event":"custom","name":"payment","params":{...},"utc":...,"time":...,"frame":...}
//   {"event":"application_pause","paused":true,"utc":...,"time":...,"frame":...}
class Analytics final : public engine::EngineService {
 public:
  explicit Analytics(engine::Engine& engine);
  ~Analytics() override;

  // The service of the current engine (made on first use).
  static Analytics& Current();

  // Records a custom event by name; an empty name is refused (logged) and returns false.
  bool CustomEvent(const std::string& name);
  // Records a custom event with parameters (an object); other JSON values are refused.
  bool CustomEvent(const std::string& name, const Json& params);

  // The file the lines go to ("" when there is no data folder).
  const std::string& file() const { return _file; }
  // Events accepted since the service started (written or dropped).
  uint64_t eventCount() const { return _eventCount; }

 private:
  void OnApplicationPause(bool paused);
  bool Append(Json line);

  engine::Engine& _engine;
  std::string _file;
  std::FILE* _out = nullptr;
  bool _openFailed = false;
  uint64_t _eventCount = 0;
  engine::EventToken _pauseToken = 0;
};

}  // namespace engine::platform
