#include "engine/prefs/Prefs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// One row per key; `kind` tells an int (0) from a string (1) so GetInt / GetString keep their meaning
// across restarts.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

std::string SqliteError(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text + " (code " + std::to_string(rc) + ")";
}

// RAII statement.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql, int& rc) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  error = std::string(message ? message : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
  sqlite3_free(message);
  return false;
}

}  // namespace

struct Prefs::Impl {
  using Value = std::variant<int, std::string>;
  sqlite3* db = nullptr;
  std::map<std::string, Value> values;
  std::set<std::string> dirty;    // set since the last successful Save
  std::set<std::string> deleted;  // deleted since the last successful Save (and not set again)
  bool deleteAll = false;

  ~Impl() { Close(); }
  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Opens the file and reads every row; false (with error) when the file is not a usable store.
  bool Open(const std::string& file, std::string& error) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      error = SqliteError(db, rc);
      Close();
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL: a commit is one append to the log plus a sync, and a torn append is discarded on recovery, so
    // a kill during Save leaves the previous or the new state. FULL syncs the log on every commit.
    if (!Exec(db, "PRAGMA journal_mode=WAL", error) || !Exec(db, "PRAGMA synchronous=FULL", error) ||
        !Exec(db, kSchema, error)) {
      Close();
      return false;
    }
    Statement quick(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
      error = SqliteError(db, rc);
      Close();
      return false;
    }
    rc = sqlite3_step(quick.stmt);
    if (rc != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(quick.stmt, 0))) != "ok") {
      error = rc == SQLITE_ROW ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(quick.stmt, 0)))
                               : SqliteError(db, rc);
      Close();
      return false;
    }
    Statement select(db, "SELECT key, kind, value FROM prefs", rc);
    if (rc != SQLITE_OK) {
      error = SqliteError(db, rc);
      Close();
      return false;
    }
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)),
                      size_t(sqlite3_column_bytes(select.stmt, 0)));
      int kind = sqlite3_column_int(select.stmt, 1);
      if (kind == 0) {
        values[key] = sqlite3_column_int(select.stmt, 2);
      } else {
        const unsigned char* text = sqlite3_column_text(select.stmt, 2);
        values[key] = std::string(text ? reinterpret_cast<const char*>(text) : "",
                                  size_t(sqlite3_column_bytes(select.stmt, 2)));
      }
    }
    if (rc != SQLITE_DONE) {
      error = SqliteError(db, rc);
      values.clear();
      Close();
      return false;
    }
    return true;
  }

  void MarkSet(const std::string& key) {
    dirty.insert(key);
    deleted.erase(key);
  }

  bool Flush(std::string& error) {
    if (!db) {
      error = "the store is not open";
      return false;
    }
    if (!deleteAll && dirty.empty() && deleted.empty()) return true;
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    auto fail = [&](const std::string& what) {
      error = what;
      std::string ignored;
      Exec(db, "ROLLBACK", ignored);
      return false;
    };
    int rc = SQLITE_OK;
    if (deleteAll && !Exec(db, "DELETE FROM prefs", error)) return fail(error);
    {
      Statement del(db, "DELETE FROM prefs WHERE key = ?1", rc);
      if (rc != SQLITE_OK) return fail(SqliteError(db, rc));
      for (const auto& key : deleted) {
        sqlite3_bind_text(del.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if ((rc = sqlite3_step(del.stmt)) != SQLITE_DONE) return fail(SqliteError(db, rc));
        sqlite3_reset(del.stmt);
      }
    }
    {
      Statement put(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", rc);
      if (rc != SQLITE_OK) return fail(SqliteError(db, rc));
      for (const auto& key : dirty) {
        auto it = values.find(key);
        if (it == values.end()) continue;
        sqlite3_bind_text(put.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&it->second)) {
          sqlite3_bind_int(put.stmt, 2, 0);
          sqlite3_bind_int(put.stmt, 3, *i);
        } else {
          const std::string& s = std::get<std::string>(it->second);
          sqlite3_bind_int(put.stmt, 2, 1);
          sqlite3_bind_text(put.stmt, 3, s.data(), int(s.size()), SQLITE_STATIC);
        }
        if ((rc = sqlite3_step(put.stmt)) != SQLITE_DONE) return fail(SqliteError(db, rc));
        sqlite3_reset(put.stmt);
      }
    }
    if (!Exec(db, "COMMIT", error)) return fail(error);
    dirty.clear();
    deleted.clear();
    deleteAll = false;
    return true;
  }
};

Prefs::Prefs(std::string file) : _impl(std::make_unique<Impl>()), _file(std::move(file)) {
  std::error_code ec;
  auto parent = std::filesystem::path(_file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string error;
  if (_impl->Open(_file, error)) return;

  // The file exists but cannot be used as a store: keep it for inspection and start a fresh one, so
  // the game always runs and nothing already on disk is overwritten.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  std::string aside = _file + ".unreadable-" + std::to_string(stamp);
  for (int n = 1; std::filesystem::exists(aside, ec); ++n)
    aside = _file + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  std::filesystem::rename(_file, aside, ec);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(_file + suffix, ignored)) std::filesystem::rename(_file + suffix, aside + suffix, ignored);
  }
  Log::Error("Prefs: the store " + _file + " is unreadable (" + error + "); moved aside to " + aside +
             (ec ? " failed: " + ec.message() : std::string()) + "; starting an empty store");
  _impl->values.clear();
  std::string second;
  if (!_impl->Open(_file, second)) {
    Log::Error("Prefs: cannot create the store " + _file + " (" + second + "); values stay in memory only");
  }
}

Prefs::~Prefs() = default;

bool Prefs::HasKey(const std::string& key) const { return _impl->values.count(key) > 0; }

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = _impl->values.find(key);
  if (it == _impl->values.end()) return defaultValue;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
  auto it = _impl->values.find(key);
  if (it == _impl->values.end()) return defaultValue;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  _impl->values[key] = value;
  _impl->MarkSet(key);
}

void Prefs::SetInt(const std::string& key, int value) {
  _impl->values[key] = value;
  _impl->MarkSet(key);
}

void Prefs::DeleteKey(const std::string& key) {
  if (_impl->values.erase(key) == 0 && !_impl->dirty.count(key)) return;
  _impl->dirty.erase(key);
  _impl->deleted.insert(key);
}

void Prefs::DeleteAll() {
  _impl->values.clear();
  _impl->dirty.clear();
  _impl->deleted.clear();
  _impl->deleteAll = true;
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : _impl->values) keys.push_back(key);
  return keys;
}

bool Prefs::Save() {
  std::string error;
  if (_impl->Flush(error)) return true;
  Log::Error("Prefs: saving " + _file + " failed: " + error + " (the values stay in memory)");
  return false;
}

namespace {
// The engine's store, made on first use and closed with the engine.
class PrefsService final : public EngineService {
 public:
  explicit PrefsService(Engine& engine) : prefs(StoreFile(engine)) {}
  Prefs prefs;

 private:
  static std::string StoreFile(Engine& engine) {
    std::string dir = engine.dataDir();
    if (dir.empty()) {
      std::error_code ec;
      dir = (std::filesystem::temp_directory_path(ec) / ("tovrik-" + std::to_string(::getpid()))).string();
    }
    return (std::filesystem::path(dir) / "prefs.sqlite").string();
  }
};
}  // namespace

Prefs& Prefs::Current() { return Engine::Current().Service<PrefsService>().prefs; }

}  // namespace engine
