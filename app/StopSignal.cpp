/*
 * Turns SIGINT and SIGTERM into a flag that loops poll, and keeps the first signal's number for
 * the exit code.
 */
#include "app/StopSignal.h"

#include <csignal>

namespace app {

namespace {
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};

extern "C" void OnStopSignal(int signal) {
  // exchange returns the old value, so only a repeated signal gets here and meets the default
  // action.
  if (stopRequested.exchange(true)) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopSignal = signal;
}
}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequested.load(std::memory_order_relaxed); }

const std::atomic<bool>& StopFlag() { return stopRequested; }

int StopExitCode() { return 128 + stopSignal.load(); }

}  // namespace app
