// tovrik save show | reset: the player's stored records in the real store (under --data-dir).
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "app/Arguments.h"
#include "app/CommandTable.h"
#include "core/data/JsonUtils.h"
#include "core/data/UserPrefs.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/prefs/Prefs.h"

namespace {

using ru::tovrik::core::Utils::UserPrefs;

// Prints or deletes the records kept in prefs.sqlite in the user's data folder. Both subcommands
// get the path here and check that the file exists before they open it: Show opens it read-only,
// Reset exclusively. A store that does not exist counts as success for both. The registered
// function wraps either call in a log listener, so warnings from the store reach stderr while the
// records go to stdout.
std::string StoreFile(const app::CommonOptions& common) {
  return (std::filesystem::path(engine::platform::Paths::ForUser(common.dataDir).data) / "prefs.sqlite").string();
}

// The records first, in their usual order, then everything else (backups of unreadable records, flags).
std::vector<std::string> OrderedKeys(const engine::Prefs& prefs) {
  std::vector<std::string> keys;
  // Only known keys that are present are added, so a store with a single unlisted flag yields just
  // that flag.
  for (const std::string* known :
       {&UserPrefs::God, &UserPrefs::Chests, &UserPrefs::Privacy, &UserPrefs::Vibro, &UserPrefs::Tutorial})
    if (prefs.HasKey(*known)) keys.push_back(*known);
  // Keys() returns the known keys as well, so those already listed are skipped. With "extra",
  // Chests and God stored, the result is God, Chests, "extra".
  for (const auto& key : prefs.Keys())
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  return keys;
}

int Show(const app::CommonOptions& common, const std::string& onlyKey) {
  std::string file = StoreFile(common);
  // Looked up before the existence check, because set-aside files can remain when the store itself
  // is gone. Each way out of this function lists them.
  auto asideFiles = engine::Prefs::SetAsideFiles(file);
  auto listAside = [&] {
    for (const auto& aside : asideFiles) std::cout << "Set aside as unreadable: " << aside << "\n";
  };
  if (!std::filesystem::exists(file)) {
    std::cout << "No stored records (" << file << " does not exist).\n";
    listAside();
    return app::EXIT_OK;
  }
  engine::Prefs prefs(file, engine::Prefs::Access::ReadOnly);
  if (!prefs.readable()) {
    std::cerr << "tovrik: " << file << ": " << prefs.fault() << "\n";
    listAside();
    return app::EXIT_RUNTIME;
  }
  std::cout << "Store: " << file << "\n";
  listAside();
  int shown = 0;
  for (const auto& key : OrderedKeys(prefs)) {
    if (!onlyKey.empty() && key != onlyKey) continue;
    ++shown;
    // Fallback that marks a key without a string value. A lone control character is not valid
    // JSON, so it cannot be mistaken for a JSON record. When it comes back, the value is read as
    // an integer instead.
    const std::string missing = "\x01";
    std::string text = prefs.GetString(key, missing);
    std::cout << "\n" << key << ":\n";
    if (text == missing) std::cout << prefs.GetInt(key) << "\n";
    else std::cout << ru::tovrik::core::Utils::JsonUtils::FormatJson(text) << "\n";
  }
  if (shown == 0) std::cout << (onlyKey.empty() ? "No stored records.\n" : "No record \"" + onlyKey + "\".\n");
  // An empty store is a success, but a key asked for by name and not found is a failure, so
  // scripts can test for a record.
  return onlyKey.empty() || shown > 0 ? app::EXIT_OK : app::EXIT_RUNTIME;
}

// Asks on a terminal; anything but "y" or "yes" keeps the records.
bool Confirm(const std::string& question) {
  std::cout << question << " [y/N] " << std::flush;
  std::string answer;
  // End of input counts as a refusal, so a closed terminal deletes nothing.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

int Reset(const app::CommonOptions& common, bool yes) {
  std::string file = StoreFile(common);
  if (!std::filesystem::exists(file)) {
    std::cout << "No stored records (" << file << " does not exist).\n";
    return app::EXIT_OK;
  }
  // The running game holds the store's lock; its next save would undo a reset made under it.
  engine::Prefs prefs(file, engine::Prefs::Access::Exclusive);
  if (prefs.locked()) {
    std::cerr << "tovrik: the game is running on " << file << "; close it before resetting its records\n";
    return app::EXIT_RUNTIME;
  }
  // Counted before the deletion, since both the question and the final message report this number.
  size_t count = prefs.Keys().size();
  // The question is asked only when stdin is a terminal. With piped or redirected input the reset
  // goes ahead without --yes.
  if (!yes && ::isatty(STDIN_FILENO) &&
      !Confirm("Delete " + std::to_string(count) + " stored record" + (count == 1 ? "" : "s") + " from " + file + "?")) {
    std::cout << "Nothing deleted.\n";
    return app::EXIT_OK;
  }
  prefs.DeleteAll();
  // DeleteAll is followed by an explicit Save, and success is reported only once that write has
  // worked.
  if (!prefs.Save()) {
    std::cerr << "tovrik: the store " << file << " could not be written\n";
    return app::EXIT_RUNTIME;
  }
  std::cout << "Deleted " << count << " stored record" << (count == 1 ? "" : "s") << " from " << file << ".\n";
  return app::EXIT_OK;
}

app::CommandRegistrar registrar({"save", "Show or reset the player's stored records",
                                 [](CLI::App& sub, app::CommonOptions& common) -> std::function<int()> {
                                   // Shared with the returned function, because parsing writes to
                                   // them after this callback has ended.
                                   auto key = std::make_shared<std::string>();
                                   auto yes = std::make_shared<bool>(false);
                                   auto* show = sub.add_subcommand("show", "Print the stored records, formatted");
                                   show->add_option("--key", *key, "Only this record (\"god\", \"chests\", ...)");
                                   show->add_option("--data-dir", common.dataDir, "Folder of the store");
                                   auto* reset = sub.add_subcommand("reset", "Delete every stored record");
                                   reset->add_option("--data-dir", common.dataDir, "Folder of the store");
                                   reset->add_flag("--yes,-y", *yes, "Do not ask for confirmation on a terminal");
                                   // Exactly one subcommand must be given, so the EXIT_USAGE
                                   // branch below is only a fallback.
                                   sub.require_subcommand(1);
                                   return [show, reset, key, yes, &common]() -> int {
                                     engine::Log::SetConsoleEnabled(false);  // Prefs errors go to stderr below
                                     int listener = engine::Log::AddListener([](engine::LogLevel level, const std::string& line) {
                                       if (level >= engine::LogLevel::Warning) std::cerr << line << "\n";
                                     });
                                     int rc = show->parsed() ? Show(common, *key) : reset->parsed() ? Reset(common, *yes) : app::EXIT_USAGE;
                                     // Removed only after Show or Reset has returned. Their Prefs
                                     // object is local and already destroyed by then, so warnings
                                     // logged while it closes are still printed.
                                     engine::Log::RemoveListener(listener);
                                     return rc;
                                   };
                                 },
                                 60});

}  // namespace
