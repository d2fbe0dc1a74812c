/*
 * Turns custom events and pause notifications into JSON lines appended to one file. Both kinds
 * build an object and hand it to Append, which counts it, stamps it with wall-clock and engine
 * time and writes it out. The file is opened by the first event, not by the constructor, so a run
 * without events creates none. A failed open is remembered and not tried again.
 */
#include "engine/platform/Analytics.h"

#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::platform {

namespace {
constexpr const char* kFileName = "analytics.jsonl";

int64_t UtcSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

Analytics::Analytics(engine::Engine& engine) : _engine(engine) {
  if (!engine.dataDir().empty()) _file = (std::filesystem::path(engine.dataDir()) / kFileName).string();
  _pauseToken = engine.onApplicationPause.Add([this](bool paused) { OnApplicationPause(paused); });
}

Analytics::~Analytics() {
  // The callback captures this, so it is removed before the stream closes and the members go away.
  _engine.onApplicationPause.Remove(_pauseToken);
  if (_out) std::fclose(_out);
}

Analytics& Analytics::Current() { return engine::Engine::Current().Service<Analytics>(); }

bool Analytics::CustomEvent(const std::string& name) { return CustomEvent(name, Json()); }

bool Analytics::CustomEvent(const std::string& name, const Json& params) {
  if (name.empty()) {
    engine::Log::Warning("Analytics: refused a custom event without a name");
    return false;
  }
  // Null means no parameters, and the line then has no "params" key. Both refusals return before
  // Append, so refused events are not counted.
  if (!params.is_null() && !params.is_object()) {
    engine::Log::Warning("Analytics: refused the parameters of \"" + name + "\": they are not an object");
    return false;
  }
  Json line = Json::object();
  line["event"] = "custom";
  line["name"] = name;
  if (params.is_object()) line["params"] = params;
  return Append(std::move(line));
}

void Analytics::OnApplicationPause(bool paused) {
  Json line = Json::object();
  line["event"] = "application_pause";
  line["paused"] = paused;
  Append(std::move(line));
}

bool Analytics::Append(Json line) {
  ++_eventCount;
  line["utc"] = UtcSeconds();
  line["time"] = _engine.time().unscaledTime;
  line["frame"] = _engine.time().frameCount;
  if (!_out && !_openFailed) {
    if (_file.empty()) {
      _openFailed = true;
      engine::Log::Warning("Analytics: no data folder; events are not recorded");
    } else {
      std::error_code ec;
      // The error_code overload does not throw for a folder that cannot be made; the fopen below
      // then fails and reports it.
      std::filesystem::create_directories(std::filesystem::path(_file).parent_path(), ec);
      _out = std::fopen(_file.c_str(), "ab");
      if (!_out) {
        _openFailed = true;
        engine::Log::Error("Analytics: cannot open " + _file + "; events are not recorded");
      }
    }
  }
  // A dropped event still returns true: from here on, false means a failed write.
  if (!_out) return true;
  // Names come from game code and may hold any bytes; invalid UTF-8 is replaced rather than thrown on.
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), _out) != text.size() || std::fflush(_out) != 0) {
    engine::Log::Error("Analytics: writing to " + _file + " failed");
    return false;
  }
  return true;
}

}  // namespace engine::platform
