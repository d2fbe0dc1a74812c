/*
 * Records recent log lines for the whole process and, when it dies of a fatal signal or an
 * uncaught exception, writes them with a backtrace to a text file. The static methods share one
 * State behind a mutex, and the handlers read the same State without locking. Init has to come
 * before EnableExceptionHandling, which otherwise does nothing, while Log also accepts earlier
 * lines and holds them until Init opens the log file. Both handlers end in WriteReport, and the
 * reporting flag lets one report through until the next Init. Shutdown puts the old handlers back
 * and clears the state.
 */
#include "packages/crash_reporter/CrashReporter.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace crash_reporter {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr size_t kRingLines = 32;
// The terminator is included: a longer line is cut to 239 characters in the ring, while the log
// file gets it whole.
constexpr size_t kLineBytes = 240;
constexpr size_t kAltStackBytes = 64 * 1024;

// Everything the signal handler reads is prepared here beforehand, in fixed buffers.
struct State {
  std::mutex mutex;
  bool debug = false;
  bool initialized = false;
  bool handlersInstalled = false;
  char appId[16] = {0};
  char reportDir[1024] = {0};
  std::string logFile;
  std::ofstream log;
  std::vector<std::string> beforeInit;  // lines logged before the log file was open
  char ring[kRingLines][kLineBytes] = {};
  std::atomic<size_t> ringNext{0};
  // previous[i] is the action kSignals[i] had before installation. Shutdown puts it back;
  // OnFatalSignal does not call it but goes to the default action.
  struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
  std::terminate_handler previousTerminate = nullptr;
  void* altStack = nullptr;
  std::atomic<bool> reporting{false};
};

// Built on first use. EnableExceptionHandling comes through here before it installs a handler, so
// the object exists by the time a signal arrives.
State& S() {
  static State state;
  return state;
}

// --- async-signal-safe helpers
void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w <= 0) {
      // A write interrupted by a signal is tried again; on another error, or when nothing was
      // written, the rest of the text is dropped.
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    text += w;
    n -= size_t(w);
  }
}
void WriteStr(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }
void FormatUnsigned(unsigned long long value, char* out) {
  char digits[24];
  int n = 0;
  // Digits come out lowest first and are reversed below: 305 is stored as 5, 0, 3. The do loop
  // gives zero its one digit.
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value && n < 23);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
}
void WriteNum(int fd, unsigned long long value) {
  char text[24];
  FormatUnsigned(value, text);
  WriteStr(fd, text);
}
// The buffer must already hold a terminated string. Text that does not fit is cut, with one byte
// kept for the terminator.
void Append(char* buffer, size_t size, const char* text) {
  size_t used = std::strlen(buffer);
  size_t i = 0;
  while (text[i] && used + 1 < size) buffer[used++] = text[i++];
  buffer[used] = 0;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
  }
}

// Writes one report file; `cause` and `detail` are plain texts. Safe inside a signal handler.
void WriteReport(const char* cause, const char* detail, int sig) {
  // The mutex is not taken: the interrupted thread may be holding it, and the handler would then
  // wait forever.
  State& s = S();
  char path[1200] = {0};
  char number[24];
  Append(path, sizeof path, s.reportDir);
  Append(path, sizeof path, "/crash-");
  // At second 1000 in process 42 the path ends in "/crash-1000-42.txt".
  FormatUnsigned((unsigned long long)::time(nullptr), number);
  Append(path, sizeof path, number);
  Append(path, sizeof path, "-");
  FormatUnsigned((unsigned long long)::getpid(), number);
  Append(path, sizeof path, number);
  Append(path, sizeof path, ".txt");
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fd = STDERR_FILENO;
  WriteStr(fd, "crash report\napp: ");
  WriteStr(fd, s.appId);
  WriteStr(fd, "\ncause: ");
  WriteStr(fd, cause);
  // OnTerminate passes 0, which leaves the number out; a segmentation fault on Linux gives
  // "SIGSEGV (11)".
  if (sig) {
    WriteStr(fd, " (");
    WriteNum(fd, (unsigned long long)sig);
    WriteStr(fd, ")");
  }
  WriteStr(fd, "\n");
  if (detail && *detail) {
    WriteStr(fd, "detail: ");
    WriteStr(fd, detail);
    WriteStr(fd, "\n");
  }
  WriteStr(fd, "pid: ");
  WriteNum(fd, (unsigned long long)::getpid());
  WriteStr(fd, "\ntime: ");
  WriteNum(fd, (unsigned long long)::time(nullptr));
  WriteStr(fd, "\nbacktrace:\n");
  void* frames[64];
  int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, fd);
  WriteStr(fd, "log:\n");
  // ringNext is the slot Log fills next, so in a full ring it holds the oldest line. With next at
  // 5 the order is slots 5 to 31, then 0 to 4. Log starts each line with a level letter, so an
  // empty slot is an unused one.
  size_t next = s.ringNext.load();
  for (size_t i = 0; i < kRingLines; ++i) {
    const char* line = s.ring[(next + i) % kRingLines];
    if (!line[0]) continue;
    WriteStr(fd, line);
    WriteStr(fd, "\n");
  }
  if (fd != STDERR_FILENO) {
    ::fsync(fd);
    ::close(fd);
    if (s.debug) {
      WriteStr(STDERR_FILENO, "crash report written to ");
      WriteStr(STDERR_FILENO, path);
      WriteStr(STDERR_FILENO, "\n");
    }
  }
}

void OnFatalSignal(int sig, siginfo_t*, void*) {
  // Only the first fatal event writes a report (a crash inside the handler must not loop).
  if (!S().reporting.exchange(true)) WriteReport(SignalName(sig), nullptr, sig);
  // Die the way the signal would have killed us.
  struct sigaction dfl {};
  // The signal stays blocked while its handler runs, so the raise below is left pending and takes
  // effect on return, by when the default action must be in place.
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void OnTerminate() {
  char detail[512] = {0};
  if (auto current = std::current_exception()) {
    try {
      // Rethrowing is the way to get from the exception pointer to its text; detail keeps at most
      // 511 characters of it.
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      Append(detail, sizeof detail, e.what());
    } catch (...) {
      Append(detail, sizeof detail, "an exception of an unknown type");
    }
  } else {
    Append(detail, sizeof detail, "terminate called without an active exception");
  }
  if (!S().reporting.exchange(true)) WriteReport("uncaught exception", detail, 0);
  std::abort();  // the SIGABRT handler sees `reporting` set and writes no second report
}

std::string LevelName(CrashLogLevel level) {
  switch (level) {
    case CrashLogLevel::Debug: return "D";
    case CrashLogLevel::Info: return "I";
    case CrashLogLevel::Warning: return "W";
    case CrashLogLevel::Error: return "E";
  }
  return "I";
}

bool ValidAppId(const std::string& id) {
  if (id.size() != 10) return false;
  // isxdigit also accepts A to F, hence the second test: "0123abcdef" passes and "0123ABCDEF" does
  // not.
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

void CrashReporter::SetDebugMode(bool debug) {
  std::lock_guard lock(S().mutex);
  S().debug = debug;
}

bool CrashReporter::DebugMode() {
  std::lock_guard lock(S().mutex);
  return S().debug;
}

bool CrashReporter::Init(const std::string& appId, const std::string& reportDir) {
  State& s = S();
  if (!ValidAppId(appId)) {
    engine::Log::Error("CrashReporter: the application id is not 10 lowercase hexadecimal characters");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(reportDir, ec);
  // Leaves 64 bytes of the fixed buffer free, so the longest folder name accepted has 959
  // characters and snprintf below never cuts it.
  if (ec || reportDir.size() + 64 >= sizeof s.reportDir) {
    engine::Log::Error("CrashReporter: cannot use the report folder " + reportDir);
    return false;
  }
  std::lock_guard lock(s.mutex);
  std::snprintf(s.appId, sizeof s.appId, "%s", appId.c_str());
  std::snprintf(s.reportDir, sizeof s.reportDir, "%s", reportDir.c_str());
  s.logFile = reportDir + "/crash_reporter.log";
  // A repeated Init switches to the new folder's log; append mode keeps what earlier runs wrote
  // there.
  if (s.log.is_open()) s.log.close();
  s.log.open(s.logFile, std::ios::app);
  for (auto& line : s.beforeInit) s.log << line << '\n';
  s.beforeInit.clear();
  s.log.flush();
  // The first backtrace() loads the unwinder (it allocates); do it here, not inside a signal handler.
  void* warm[4];
  ::backtrace(warm, 4);
  s.reporting = false;
  s.initialized = true;
  if (s.debug) engine::Log::Info("CrashReporter: reports go to " + reportDir);
  return true;
}

bool CrashReporter::Initialized() {
  std::lock_guard lock(S().mutex);
  return S().initialized;
}

void CrashReporter::EnableExceptionHandling() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Installing twice would save OnFatalSignal as its own previous action, and Shutdown could no
  // longer bring back the original.
  if (!s.initialized || s.handlersInstalled) return;
  if (!s.altStack) {
    // A separate stack lets the handler run after a stack overflow.
    s.altStack = std::malloc(kAltStackBytes);
    stack_t ss{};
    ss.ss_sp = s.altStack;
    ss.ss_size = kAltStackBytes;
    ::sigaltstack(&ss, nullptr);
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], &sa, &s.previous[i]);
  }
  s.previousTerminate = std::set_terminate(OnTerminate);
  s.handlersInstalled = true;
}

void CrashReporter::Log(CrashLogLevel level, const std::string& text) {
  State& s = S();
  std::string line = LevelName(level) + " " + text;
  bool debug;
  {
    std::lock_guard lock(s.mutex);
    size_t slot = s.ringNext.load() % kRingLines;
    std::snprintf(s.ring[slot], kLineBytes, "%s", line.c_str());
    s.ringNext = (slot + 1) % kRingLines;
    if (s.log.is_open()) {
      s.log << line << '\n';
      s.log.flush();
    } else if (s.beforeInit.size() < kRingLines) {
      // Before the file is open the first 32 lines are kept and later ones skipped here, whereas
      // the ring keeps the last 32.
      s.beforeInit.push_back(line);
    }
    // Copied under the lock, so that the engine log is called after the lock is released.
    debug = s.debug;
  }
  if (debug) engine::Log::Info("CrashReporter: " + text);
}

void CrashReporter::Shutdown() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Only an installed set is undone, because previous holds nothing useful before that. The
  // alternate stack stays allocated, and a later EnableExceptionHandling uses it again.
  if (s.handlersInstalled) {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
    std::set_terminate(s.previousTerminate);
    s.handlersInstalled = false;
  }
  if (s.log.is_open()) s.log.close();
  // The next start begins clean: no lines, mode or folder of this run carry over.
  s.beforeInit.clear();
  for (auto& line : s.ring) line[0] = 0;
  s.ringNext = 0;
  s.debug = false;
  s.appId[0] = 0;
  s.reportDir[0] = 0;
  s.logFile.clear();
  s.initialized = false;
}

std::string CrashReporter::ReportDir() {
  std::lock_guard lock(S().mutex);
  return S().reportDir;
}

std::string CrashReporter::LogFile() {
  std::lock_guard lock(S().mutex);
  return S().logFile;
}

}  // namespace crash_reporter
