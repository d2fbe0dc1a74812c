#pragma once
#include <string>

namespace crash_reporter {

enum class CrashLogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Local crash reporter: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS) or an uncaught
// C++ exception it writes a report with the cause, a stack trace and the last log lines into its report
// folder, then lets the process die as it would have. The signal path uses async-signal-safe calls only.
class CrashReporter {
 public:
  // Debug mode echoes the reporter's log lines to the engine log and prints where reports go.
  static void SetDebugMode(bool debug);
  static bool DebugMode();

  // Starts the reporter: checks the application id (10 lowercase hexadecimal characters), creates the
  // report folder and opens the reporter's log file there. False (logged) on a bad id or folder.
  static bool Init(const std::string& appId, const std::string& reportDir);
  static bool Initialized();

  // Installs the fatal-signal and terminate handlers (after Init; repeated calls are harmless).
  static void EnableExceptionHandling();

  // A log line kept for the next report (the last lines) and appended to the reporter's log file
  // (lines logged before Init are written when the file opens).
  static void Log(CrashLogLevel level, const std::string& text);

  // Restores the previous handlers, closes the log file and forgets the kept lines, the debug mode and the
  // folder (tests, orderly shutdown).
  static void Shutdown();

  static std::string ReportDir();
  static std::string LogFile();
};

}  // namespace crash_reporter
