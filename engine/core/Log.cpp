/*
 * Filters each message by level, then hands it to a console logger, an optional file logger and
 * the registered listeners. They share one process-wide state, built on first use. Write does both
 * outputs under the state's mutex and calls the listeners after releasing it, on the thread that
 * logged.
 */
#include "engine/core/Log.h"

#include <map>
#include <memory>
#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
  LogLevel level = LogLevel::Info;
  bool console = true;
  std::shared_ptr<spdlog::logger> consoleLogger;
  std::shared_ptr<spdlog::logger> fileLogger;
};

LogState& State() {
  static LogState state;
  if (!state.consoleLogger) {
    state.consoleLogger = std::make_shared<spdlog::logger>("tovrik", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    state.consoleLogger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // Trace lets everything through, which leaves state.level as the only filter.
    state.consoleLogger->set_level(spdlog::level::trace);
  }
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  // Copied under the lock and called outside it, so a listener may itself log or change the
  // listeners without deadlock. One removed meanwhile can still get this message.
  std::map<int, Listener> listeners;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (level < state.level) return;
    // Passed as an argument, not as the format, so braces in the message print as they are.
    if (state.console) state.consoleLogger->log(ToSpd(level), "{}", message);
    if (state.fileLogger) {
      state.fileLogger->log(ToSpd(level), "{}", message);
      // Lower levels may sit in the file buffer until a later flush.
      if (level >= LogLevel::Warning) state.fileLogger->flush();
    }
    listeners = state.listeners;
  }
  std::string text(message);
  for (auto& [id, listener] : listeners) listener(level, text);
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

int Log::AddListener(Listener listener) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Ids are not reused, so a stale id cannot remove a later listener.
  int id = state.nextId++;
  state.listeners[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.listeners.erase(id);
}

void Log::SetLevel(LogLevel level) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.level = level;
}

LogLevel Log::GetLevel() { return State().level; }

bool Log::OpenFile(const std::string& path) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  try {
    // This throws when the file cannot be opened, before fileLogger is assigned, so a failed call
    // keeps the earlier file.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    state.fileLogger = std::make_shared<spdlog::logger>("tovrik-file", sink);
    state.fileLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    state.fileLogger->set_level(spdlog::level::trace);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void Log::SetConsoleEnabled(bool enabled) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.console = enabled;
}

}  // namespace engine
