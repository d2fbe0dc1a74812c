#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// The device preferences store: string and int values by key, kept in memory; Save() writes every
// changed key to a SQLite database file in one transaction. A crash or kill at any moment leaves either
// the previous or the new flushed state on disk, never a mix or an empty store.
//
// Faults: only a file that SQLite itself reports as not a database or malformed is set aside (renamed
// "<file>.unreadable-<time>", logged) for a fresh store. Any other failure (a full disk, an I/O error, a
// read-only folder) leaves the file alone: the store runs on what it could read, read-only if need be,
// logs the fault once, and retries writing at every Save() until it works. When nothing could be read at
// all, the records found on disk once it reads again win over the ones made meanwhile, so a fault never
// replaces the player's progress with a fresh start.
class Prefs {
 public:
  enum class Access {
    ReadWrite,  // the game: reads at once, writes at Save(); holds a shared lock on the store's folder
    ReadOnly,   // inspection: never writes, never creates or sets aside a file
    Exclusive,  // like ReadWrite, but only while no other read-write store holds the folder (locked())
    Scratch,    // like ReadWrite, for a store removed after its run (level checks, simulations): commits
                // are not synced to disk and the journal stays in memory, so a crash may lose it. Never
                // the player's store.
  };
  explicit Prefs(std::string file, Access access = Access::ReadWrite);
  ~Prefs();
  // The store of the current engine (file "prefs.sqlite" in the engine's data folder; Scratch when the
  // engine was made with a scratch store).
  static Prefs& Current();

  bool HasKey(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Every key held (in memory), sorted.
  std::vector<std::string> Keys() const;
  // Flushes changed keys to disk; false (logged) when the write failed (memory keeps the values). Waits
  // for the flushes handed to the background first.
  bool Save();
  // Hands the changed keys to a writer thread and returns at once (the disk's sync can take milliseconds);
  // the flushes are committed in order, each in one transaction. A flush that fails is noted (logged once)
  // and its keys are written again by the next Save on this thread, unless they were changed since. A
  // store with a fault saves at once, as Save does. False only where Save would refuse (read-only, locked).
  bool SaveInBackground();
  // Waits until every flush handed to the background is committed (or has failed and is pending again).
  void WaitForWrites();

  const std::string& file() const { return _file; }
  // The stored records could be read (an absent file reads as an empty store).
  bool readable() const;
  // The last open or Save() could write to the file.
  bool writable() const;
  // Exclusive access was refused: a running game holds the store. Nothing was read.
  bool locked() const;
  // Why the store is not readable or writable ("" when it is both).
  const std::string& fault() const;
  // Stores set aside as unreadable next to `file`, oldest first.
  static std::vector<std::string> SetAsideFiles(const std::string& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::string _file;
};

}  // namespace engine
