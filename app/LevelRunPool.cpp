/*
 * Plays level attempts in separate processes of this same executable and collects their outcomes.
 * RunAll is the parent side: it starts a worker, writes one JSON request line to its stdin, closes
 * that pipe and polls the worker's stdout for one answer line. ServeLevelRuns is the worker side,
 * turning a request line into a PlayOnce call and an outcome line. A slot in _workers is reused by
 * a new process after each answer or crash, while processes that have answered wait in _ending to
 * be reaped.
 */
#include "app/LevelRunPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/LevelPlay.h"
#include "app/StopSignal.h"
#include "engine/core/Log.h"
#include "game/tools/LevelRunner.h"

extern char** environ;

namespace app {

using ru::tovrik::game::tools::LevelRunner;
using ru::tovrik::game::tools::LevelRunOptions;
using ru::tovrik::game::tools::RunOutcome;
using ru::tovrik::game::tools::TapScript;

namespace {

// Failures travel as ordinary outcomes, so a failed attempt still fills its place in the result
// list.
RunOutcome Failed(const std::string& why) {
  RunOutcome r;
  r.outcome = "error";
  r.detail = why;
  return r;
}

// dump() without an indent gives a single line and escapes newlines inside strings, which the
// one-line-per-answer protocol relies on.
std::string OutcomeLine(const RunOutcome& r) {
  return nlohmann::json{{"outcome", r.outcome}, {"time", r.time}, {"won", r.won}, {"detail", r.detail}}.dump();
}

RunOutcome ParseOutcome(const std::string& line) {
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // fails the next test.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("outcome") || !j["outcome"].is_string())
    return Failed("the worker answered something else than an outcome: " + line.substr(0, 120));
  RunOutcome r;
  r.outcome = j["outcome"].get<std::string>();
  r.time = j.value("time", 0.0);
  r.won = j.value("won", false);
  r.detail = j.value("detail", std::string());
  return r;
}

// Loops because a pipe may take only part of the text per call. An interrupted write is retried;
// other errors return false, and a closed pipe shows up that way only while SIGPIPE is ignored, as
// RunAll arranges.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string SelfExecutable() {
  char path[4096];
  // readlink adds no terminator, so one byte of the buffer is kept free for it.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = 0;
  return path;
}

}  // namespace

// The script is parsed and nested as a JSON value, not as a quoted string; Parse dumps that value
// again for TapScript. The two must keep the same keys.
std::string LevelRunRequest::ToJson() const {
  nlohmann::json j{{"level", levelIndex}, {"fps", fps}, {"timeLimit", timeLimit},
                   {"script", nlohmann::json::parse(script.ToJson())}};
  return j.dump();
}

std::optional<LevelRunRequest> LevelRunRequest::Parse(const std::string& line, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("level") || !j["level"].is_number_integer() || !j.contains("script")) {
    error = "a request needs \"level\" and \"script\"";
    return std::nullopt;
  }
  LevelRunRequest r;
  r.levelIndex = j["level"].get<int>();
  r.fps = j.value("fps", 60.0);
  r.timeLimit = j.value("timeLimit", 40.0);
  // Written as negated comparisons so that a NaN would be refused as well.
  if (!(r.fps > 0 && r.fps <= 1000) || !(r.timeLimit > 0)) {
    error = "\"fps\" and \"timeLimit\" must be positive";
    return std::nullopt;
  }
  auto script = TapScript::Parse(j["script"].dump(), error);
  if (!script) return std::nullopt;
  r.script = *script;
  return r;
}

RunOutcome PlayOnce(const LevelRunRequest& request, const CommonOptions& common) {
  auto play = BootForLevels(common);
  if (!play) return Failed("the game could not boot");
  engine::Log::SetConsoleEnabled(false);
  LevelRunner runner(*play->boot->engine);
  std::string error;
  if (!runner.Boot(error)) return Failed(error);
  // levelIndex counts from 0 and the message from 1: with 20 levels, index 20 is refused as "no
  // level 21".
  if (request.levelIndex < 0 || request.levelIndex >= runner.LevelCount())
    return Failed("there is no level " + std::to_string(request.levelIndex + 1));
  LevelRunOptions options;
  options.levelIndex = request.levelIndex;
  options.script = request.script;
  options.fps = request.fps;
  options.timeLimit = request.timeLimit;
  options.stop = &StopFlag();
  auto result = runner.Run(options);
  RunOutcome r;
  r.outcome = result.outcome;
  r.time = result.outcomeTime;
  // On a bonus level a win counts only if the bearer was saved as well; otherwise the outcome text
  // stays as it was, won is false and the detail gives the reason.
  r.won = result.won() && (!result.bonus || result.bearerSaved());
  r.detail = result.outcome == "death" ? result.died : result.error;
  if (result.won() && !r.won) r.detail = "bearer not saved";
  return r;
}

int ServeLevelRuns(const CommonOptions& common) {
  // Keep the answers on a private copy of stdout; anything else written to stdout goes to stderr.
  int answers = ::dup(STDOUT_FILENO);
  if (answers < 0) return 1;
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string line;
  // A bad request is answered with an error outcome, so the sender still gets one line for each
  // non-empty line. The loop ends at end of input, on a stop request or when the answer cannot be
  // written.
  while (!StopRequested() && std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::string error;
    auto request = LevelRunRequest::Parse(line, error);
    RunOutcome outcome = request ? PlayOnce(*request, common) : Failed(error);
    if (!WriteAll(answers, OutcomeLine(outcome) + "\n")) break;
  }
  ::close(answers);
  return 0;
}

LevelRunPool::LevelRunPool(CommonOptions common, int jobs) : _common(std::move(common)), _jobs(std::max(1, jobs)) {}

// Retire closes a worker's pipes and then waits for it to exit, so destruction can block until
// attempts still running have ended.
LevelRunPool::~LevelRunPool() {
  for (auto& worker : _workers) {
    std::string reason;
    Retire(worker, reason);
  }
  for (pid_t pid : _ending) ::waitpid(pid, nullptr, 0);
}

// hardware_concurrency may return 0 when the count is unknown; one worker is used then.
int LevelRunPool::DefaultJobs() { return int(std::max(1u, std::thread::hardware_concurrency())); }

bool LevelRunPool::Spawn(Worker& worker, std::string& error) {
  std::string exe = SelfExecutable();
  if (exe.empty()) {
    error = "cannot find this program's own file";
    return false;
  }
  std::vector<std::string> args{exe, "analyze-levels", "--worker", "--log-level", _common.logLevel};
  if (!_common.dataDir.empty()) args.insert(args.end(), {"--data-dir", _common.dataDir});
  if (!_common.assetsDir.empty()) args.insert(args.end(), {"--assets", _common.assetsDir});
  // The pointers refer into args, which must not grow or go out of scope before posix_spawn has
  // returned.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int toWorker[2], fromWorker[2];
  // O_CLOEXEC keeps other workers from inheriting these ends. A worker holding a copy of another's
  // stdin write end would keep that one from ever seeing end of input.
  if (::pipe2(toWorker, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    ::close(toWorker[0]);
    ::close(toWorker[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 copies on stdin and stdout do not carry the close-on-exec flag, so they survive the
  // exec. The parent closes its copies of the child's ends after the spawn; if it kept the write
  // end of the answer pipe, a crashed worker would never read as end of file.
  posix_spawn_file_actions_adddup2(&actions, toWorker[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromWorker[1], STDOUT_FILENO);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toWorker[0]);
  ::close(fromWorker[1]);
  // posix_spawn returns the error number itself, so rc is used here and not errno.
  if (rc != 0) {
    error = "cannot start a worker: " + std::string(std::strerror(rc));
    ::close(toWorker[1]);
    ::close(fromWorker[0]);
    return false;
  }
  worker = Worker{};
  worker.pid = pid;
  worker.in = toWorker[1];
  worker.out = fromWorker[0];
  return true;
}

// Closes the pipes before waiting, so a worker still reading stdin sees its end and can finish.
// The caller's reason is replaced only when the wait yields a status, and the cleared pid tells
// dispatch to start a new process.
void LevelRunPool::Retire(Worker& worker, std::string& reason) {
  if (worker.in >= 0) ::close(worker.in);
  if (worker.out >= 0) ::close(worker.out);
  worker.in = worker.out = -1;
  if (worker.pid > 0) {
    int status = 0;
    if (::waitpid(worker.pid, &status, 0) == worker.pid) {
      if (WIFSIGNALED(status)) reason = "the worker was killed by signal " + std::to_string(WTERMSIG(status));
      else if (WIFEXITED(status)) reason = "the worker ended with status " + std::to_string(WEXITSTATUS(status));
    }
  }
  worker.pid = -1;
  worker.job = -1;
}

std::vector<RunOutcome> LevelRunPool::RunAll(const std::vector<LevelRunRequest>& requests,
                                             const std::function<void(size_t, size_t)>& progress) {
  std::vector<RunOutcome> outcomes(requests.size());
  if (requests.empty()) return outcomes;
  // A worker that dies must not take this process with it through a write on its closed pipe.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous);

  // No more slots than requests: 3 requests with 8 jobs use 3 workers, and 10 requests with 4 jobs
  // use 4 slots but normally 10 processes.
  size_t want = std::min(size_t(_jobs), requests.size());
  std::string error;
  _workers.assign(want, Worker{});
  size_t next = 0, done = 0;
  // Attempts end in any order; storing by job index keeps the outcomes in request order.
  auto finish = [&](size_t job, RunOutcome outcome) {
    outcomes[job] = std::move(outcome);
    ++done;
    if (progress) progress(done, requests.size());
  };
  // One attempt per worker process: state that outlives an engine inside a process (caches, seeds,
  // hooks) can then never carry from one attempt into the next. A worker reads its request, answers and
  // ends; the next request gets a new one.
  auto dispatch = [&](Worker& worker) {
    while (next < requests.size()) {
      // If no process can be started, the request is not taken from the queue. This slot stays
      // idle while busy ones go on through the rest.
      if (worker.pid < 0 && !Spawn(worker, error)) return;
      size_t job = next++;
      // Closing stdin after the one request is what ends the worker's read loop once it has
      // answered.
      bool sent = WriteAll(worker.in, requests[job].ToJson() + "\n");
      ::close(worker.in);
      worker.in = -1;
      if (sent) {
        worker.job = long(job);
        return;
      }
      std::string reason;
      Retire(worker, reason);
      finish(job, Failed("the worker does not take requests"));
    }
  };
  for (auto& worker : _workers) dispatch(worker);
  while (done < requests.size()) {
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    for (size_t i = 0; i < _workers.size(); ++i)
      if (_workers[i].job >= 0) {
        fds.push_back({_workers[i].out, POLLIN, 0});
        owners.push_back(i);
      }
    if (fds.empty()) {
      // Every worker is gone: the rest cannot be played.
      while (next < requests.size()) finish(next++, Failed("no worker left: " + error));
      break;
    }
    // WNOHANG returns 0 for a process still running, which stays in the list; the others are
    // dropped, so finished workers do not pile up as zombies.
    for (auto it = _ending.begin(); it != _ending.end();)
      it = ::waitpid(*it, nullptr, WNOHANG) == 0 ? std::next(it) : _ending.erase(it);
    if (StopRequested()) {
      while (next < requests.size()) finish(next++, Failed("stopped"));
      for (auto& worker : _workers)
        if (worker.job >= 0) {
          size_t job = size_t(worker.job);
          worker.job = -1;
          finish(job, Failed("stopped"));
        }
      break;
    }
    // A short wait, so that a stop request is seen promptly.
    if (::poll(fds.data(), fds.size(), 200) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < fds.size(); ++k) {
      // A worker that dies without output raises POLLHUP, so that flag must lead to the read
      // below, which then returns 0.
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& worker = _workers[owners[k]];
      char buffer[4096];
      ssize_t n = ::read(worker.out, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // The worker ended without an answer (it crashed): that attempt fails with the reason.
        size_t job = size_t(worker.job);
        std::string reason = "the worker ended without an answer";
        Retire(worker, reason);
        finish(job, Failed(reason));
        dispatch(worker);
        continue;
      }
      // An answer can arrive in several reads, so pieces collect here until the newline shows that
      // the line is complete.
      worker.buffer.append(buffer, size_t(n));
      size_t newline = worker.buffer.find('\n');
      if (newline != std::string::npos) {
        std::string line = worker.buffer.substr(0, newline);
        size_t job = size_t(worker.job);
        // It has answered and is ending: reaped later, so the next attempt starts at once.
        ::close(worker.out);
        // The pid, like the line and the job above, must be saved before the slot is reset. The
        // reset leaves pid at -1, which makes dispatch spawn a new process.
        _ending.push_back(worker.pid);
        worker = Worker{};
        finish(job, ParseOutcome(line));
        dispatch(worker);
      }
    }
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  return outcomes;
}

}  // namespace app
