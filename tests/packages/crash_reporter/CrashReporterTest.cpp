// The crash reporter in a child process: a fatal signal and an uncaught exception each leave one report
// with the cause, a stack trace and the last log lines; the child still dies of its original cause.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "packages/crash_reporter/CrashReporter.h"

namespace {

namespace fs = std::filesystem;
using crash_reporter::CrashLogLevel;
using crash_reporter::CrashReporter;

class CrashReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tovrik-crash-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs body in a forked child with the reporter started; returns the child's wait status.
  template <class F>
  int RunChild(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!CrashReporter::Init("0123456789", dir.string())) ::_exit(90);
      CrashReporter::EnableExceptionHandling();
      CrashReporter::Log(CrashLogLevel::Info, "Tovrik");
      CrashReporter::Log(CrashLogLevel::Info, "last words before the crash");
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind("crash-", 0) != 0) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
    return out;
  }

  fs::path dir;
};

// The store through null is the point (the child must die of a real SIGSEGV), so the undefined-behaviour
// check that would stop it first is off here.
[[gnu::noinline, gnu::no_sanitize_undefined]] void WriteThroughNull() {
  volatile int* volatile nowhere = nullptr;  // volatile twice: neither the load nor the store may be dropped
  *nowhere = 1;
}

[[gnu::noinline]] void ThrowUncaught() { throw std::runtime_error("level file vanished"); }

// Outside every handler (the test framework catches exceptions of the test body): a thread of its own.
void ThrowOnThread() {
  std::thread([] { ThrowUncaught(); }).join();
}

TEST_F(CrashReporterTest, FatalSignalWritesOneReport) {
  int status = RunChild([] { WriteThroughNull(); });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child must still die of the signal; exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string& report = reports[0];
  EXPECT_NE(report.find("cause: SIGSEGV"), std::string::npos) << report;
  EXPECT_NE(report.find("app: 0123456789"), std::string::npos);
  auto trace = report.find("backtrace:\n");
  ASSERT_NE(trace, std::string::npos);
  EXPECT_GT(report.find("log:\n"), trace + 20) << "the trace has frames";
  EXPECT_NE(report.find("I last words before the crash"), std::string::npos);
  // The reporter's own log file keeps the info lines too.
  std::ifstream log(dir / "crash_reporter.log");
  std::stringstream lines;
  lines << log.rdbuf();
  EXPECT_NE(lines.str().find("I Tovrik"), std::string::npos);
}

TEST_F(CrashReporterTest, UncaughtExceptionWritesItsMessage) {
  int status = RunChild([] { ThrowOnThread(); });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u) << "abort after the exception writes no second report";
  EXPECT_NE(reports[0].find("cause: uncaught exception"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("detail: level file vanished"), std::string::npos);
}

TEST_F(CrashReporterTest, RefusesAMalformedApplicationId) {
  for (const char* id : {"", "0123", "0123456789a", "ABCDEF0123", "01234567zz", "../../etc1"})
    EXPECT_FALSE(CrashReporter::Init(id, dir.string())) << id;
  EXPECT_FALSE(CrashReporter::Initialized());
}

}  // namespace
