#pragma once
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

// Options every subcommand takes.
struct CommonOptions {
  std::string dataDir;  // --data-dir: store, logs and outputs; default: the per-user folders
  std::string assetsDir;  // --assets: the game's content folder (a copy to edit); default: the built-in one
  std::string logLevel = "info";
};

// A subcommand: `setup` adds its CLI11 subcommand and options; the returned callable runs it and gives
// the process exit code. Each command file registers itself with a static CommandRegistrar.
struct Command {
  std::string name;
  std::string description;
  std::function<std::function<int()>(CLI::App& sub, CommonOptions& common)> setup;
  int order = 100;  // position in --help
};

class CommandTable {
 public:
  static std::vector<Command>& All();
};

struct CommandRegistrar {
  explicit CommandRegistrar(Command command) { CommandTable::All().push_back(std::move(command)); }
};

}  // namespace app
