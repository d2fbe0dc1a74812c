#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// The engine's log: console (and a file once Log::OpenFile is called), with a subscription for
// on-screen consoles. Messages are plain text; the information-level lines of the game are fixed texts.
// The header forwards to the logger behind it (spdlog) without showing it: files that format with fmt
// include <fmt/format.h> themselves.
class Log {
 public:
  using Listener = std::function<void(LogLevel, const std::string&)>;

  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Listeners get every message at or above the console level; returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Messages below this level are dropped (default Info).
  static void SetLevel(LogLevel level);
  static LogLevel GetLevel();
  // Also write to this file (appending); returns false when it cannot be opened.
  static bool OpenFile(const std::string& path);
  // Silences the console (tests that check many error paths); listeners still get messages.
  static void SetConsoleEnabled(bool enabled);
};

}  // namespace engine
