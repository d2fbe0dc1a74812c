// tovrik: the game's executable. Subcommands register themselves (app/commands/*Command.cpp).
#include <algorithm>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "app/StopSignal.h"
#include "tovrik_layers/tovrik_game.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {
std::vector<Command>& CommandTable::All() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace app

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Blocks of a megabyte or more (frames read back, screenshots, the GL driver's targets) get mappings
  // of their own that go back to the system when freed. By default glibc raises that limit to the size
  // of each such block freed, and same-sized blocks then stay in the heap after they are freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  // Names every layer this program is built on (their components register at start-up).
  tovrik_layers::Link_tovrik_game();
  app::InstallStopSignals();
  CLI::App cli{"tovrik: a physics puzzle game with ragdoll stick figures"};
  cli.set_version_flag("--version", std::string("tovrik ") + TOVRIK_VERSION);
  cli.require_subcommand(1);
  cli.footer("Exit codes: 0 success, 1 the command failed (a check failed, a file or store could not be read or\n"
             "written), 2 wrong arguments (nothing ran).");
  app::CommonOptions common;
  auto commands = app::CommandTable::All();
  std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.order < b.order; });
  std::vector<std::pair<CLI::App*, std::function<int()>>> runners;
  for (auto& command : commands) {
    CLI::App* sub = cli.add_subcommand(command.name, command.description);
    sub->add_option("--data-dir", common.dataDir, "Folder for the store, logs and outputs");
    sub->add_option("--assets", common.assetsDir, "Content folder to play from (ProjectSettings.json, Resources/, Scenes/)");
    sub->add_option("--log-level", common.logLevel, "debug, info, warning or error")->check(app::LogLevelName());
    runners.emplace_back(sub, command.setup(*sub, common));
  }
  return app::RunCommandLine(cli, argc, argv, [&]() -> int {
    for (auto& [sub, runner] : runners)
      if (sub->parsed()) return runner();
    return app::EXIT_USAGE;
  });
}
