// tovrik: the game's executable. Subcommands register themselves (app/commands/*Command.cpp).
#include <algorithm>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/CommandTable.h"

namespace app {
std::vector<Command>& CommandTable::All() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace app

int main(int argc, char** argv) {
  CLI::App cli{"tovrik: a physics puzzle game with ragdoll stick figures"};
  cli.set_version_flag("--version", std::string("tovrik ") + TOVRIK_VERSION);
  cli.require_subcommand(1);
  app::CommonOptions common;
  auto commands = app::CommandTable::All();
  std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.order < b.order; });
  std::function<int()> run;
  std::vector<std::pair<CLI::App*, std::function<int()>>> runners;
  for (auto& command : commands) {
    CLI::App* sub = cli.add_subcommand(command.name, command.description);
    sub->add_option("--data-dir", common.dataDir, "Folder for the store, logs and outputs");
    sub->add_option("--log-level", common.logLevel, "debug, info, warning or error");
    runners.emplace_back(sub, command.setup(*sub, common));
  }
  CLI11_PARSE(cli, argc, argv);
  for (auto& [sub, runner] : runners)
    if (sub->parsed()) return runner();
  return 1;
}
