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
class Prefs {
 public:
  // Opens (or creates) the store file; an unreadable file is moved aside (logged) and a fresh store is
  // started, so the game always runs.
  explicit Prefs(std::string file);
  ~Prefs();

  // The store of the current engine (file "prefs.sqlite" in the engine's data folder).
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
  // Flushes changed keys to disk; false (logged) when the write failed (memory keeps the values).
  bool Save();

  const std::string& file() const { return _file; }

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::string _file;
};

}  // namespace engine
