#pragma once
#include <atomic>

namespace app {

// SIGINT and SIGTERM ask the running command to stop: its loops look at StopRequested() between frames
// (and the GIF encoder between frames through StopFlag()), flush the store and exit. A second signal
// ends the process at once, in case a loop never looks.
void InstallStopSignals();
bool StopRequested();
const std::atomic<bool>& StopFlag();
// The exit code after a stop: 128 + the signal number, as a shell reports it.
int StopExitCode();

}  // namespace app
