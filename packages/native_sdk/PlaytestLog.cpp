/*
 * Appends playtest records to a file, one JSON object per line. Event, Ad and the session markers
 * build just the body of a record and pass it to Write, which adds the session id and times and
 * does the file output under the mutex. A record given while no file is open is dropped, so Open
 * has to succeed first.
 */
#include "packages/native_sdk/PlaytestLog.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"

namespace native_sdk {

namespace {

std::string NewSessionId() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string id;
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[digit(device)];
  return id;
}

}  // namespace

// Closes the file without a "session_end" record; that record comes from Close, which is given the
// time.
PlaytestLog::~PlaytestLog() {
  std::lock_guard lock(_mutex);
  if (_file) std::fclose(_file);
}

bool PlaytestLog::Open(const std::string& file, double now) {
  Close(now);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  {
    // This lock ends with its block because Write takes the same non-recursive mutex; still
    // holding it there would deadlock.
    std::lock_guard lock(_mutex);
    _file = std::fopen(file.c_str(), "ab");
    if (!_file) {
      engine::Log::Warning("NativeSdk: cannot write playtest records to " + file);
      return false;
    }
    _path = file;
    _session = NewSessionId();
    _start = now;
  }
  Write({{"kind", "session_start"}}, now);
  return true;
}

void PlaytestLog::Close(double now) {
  if (!isOpen()) return;
  Write({{"kind", "session_end"}}, now);
  std::lock_guard lock(_mutex);
  std::fclose(_file);
  _file = nullptr;
}

void PlaytestLog::Event(const std::string& name, const nlohmann::json& params, double now) {
  Write({{"kind", "event"}, {"name", name}, {"params", params}}, now);
}

void PlaytestLog::Ad(const std::string& kind, const std::string& position, const std::string& result, double now) {
  Write({{"kind", "ad"}, {"ad", kind}, {"position", position}, {"result", result}}, now);
}

void PlaytestLog::Write(nlohmann::ordered_json record, double now) {
  std::lock_guard lock(_mutex);
  if (!_file) return;
  // Rounds to milliseconds: 1.23456 s after the start becomes 1235 / 1000 = 1.235.
  nlohmann::ordered_json line{{"session", _session}, {"t", std::round((now - _start) * 1000.0) / 1000.0},
                              {"epoch", std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch()).count()}};
  for (auto& [key, value] : record.items()) line[key] = value;
  // The replace handler substitutes invalid UTF-8 in game strings, where the default handler would
  // throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // One write and a flush per record: a crash loses at most the record being written.
  if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0)
    engine::Log::Warning("NativeSdk: a playtest record could not be written to " + _path);
}

}  // namespace native_sdk
