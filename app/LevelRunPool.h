#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "app/CommandTable.h"
#include "game/tools/LevelSweep.h"
#include "game/tools/TapScript.h"

namespace app {

// One level attempt to play: which level, which taps, on which virtual clock.
struct LevelRunRequest {
  int levelIndex = 0;
  ru::tovrik::game::tools::TapScript script;
  double fps = 60.0;
  double timeLimit = 40.0;

  std::string ToJson() const;
  static std::optional<LevelRunRequest> Parse(const std::string& line, std::string& error);
};

// Plays one attempt in a fresh game (new engine, empty store), so no attempt inherits anything from the
// one before: the same request always gives the same outcome.
ru::tovrik::game::tools::RunOutcome PlayOnce(const LevelRunRequest& request, const CommonOptions& common);

// Worker side of the pool: reads one request per line on stdin, answers one outcome per line on stdout,
// until stdin ends. Whatever the game prints goes to stderr, so the answers stay clean.
int ServeLevelRuns(const CommonOptions& common);

// Plays many attempts on worker processes of this executable ("analyze-levels --worker"), `jobs` at a
// time, a new process for every attempt: state that outlives an engine inside a process can never carry
// from one attempt into the next, so the same request always gives the same outcome, whatever ran
// before it. A worker that dies fails its attempt with the reason.
class LevelRunPool {
 public:
  LevelRunPool(CommonOptions common, int jobs);
  ~LevelRunPool();
  LevelRunPool(const LevelRunPool&) = delete;
  LevelRunPool& operator=(const LevelRunPool&) = delete;

  // Plays every request; outcomes in request order. `progress` (optional) hears (done, total).
  std::vector<ru::tovrik::game::tools::RunOutcome> RunAll(const std::vector<LevelRunRequest>& requests,
                                                          const std::function<void(size_t, size_t)>& progress = {});

  // Default worker count: the machine's cores.
  static int DefaultJobs();

 private:
  struct Worker {
    pid_t pid = -1;
    int in = -1;   // its stdin
    int out = -1;  // its stdout
    std::string buffer;
    long job = -1;  // request in flight, -1 when idle
  };
  bool Spawn(Worker& worker, std::string& error);
  void Retire(Worker& worker, std::string& reason);

  CommonOptions _common;
  int _jobs;
  std::vector<Worker> _workers;
  std::vector<pid_t> _ending;  // workers that answered, not reaped yet
};

}  // namespace app
