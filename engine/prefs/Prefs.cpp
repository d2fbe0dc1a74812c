#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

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


// Why an open failed: the file is no store (set it aside) or the device or folder let us down (leave the
// file alone and retry later).
enum class OpenFailure { None, Corrupt, Fault };

OpenFailure Classify(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::Corrupt : OpenFailure::Fault;
}

// "file:" URI of a path, for opening with URI parameters.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}

// A lock on the store's folder: shared for every read-write store, exclusive for one that must be alone
// (resetting the records while a game runs on them would be undone by the game's next save).
class FolderLock {
 public:
  ~FolderLock() { Release(); }
  bool Take(const std::string& folder, bool exclusive) {
    Release();
    _fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (_fd < 0) return true;  // no folder to lock: nothing can run on it either
    // A shared lock waits out a short exclusive holder (a reset); an exclusive one never waits.
    for (int attempt = 0; attempt < (exclusive ? 1 : 40); ++attempt) {
      if (::flock(_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK) return true;
      if (!exclusive) ::usleep(50 * 1000);
    }
    if (exclusive) {
      Release();
      return false;
    }
    return true;  // still held after two seconds: run unlocked rather than not at all
  }
  void Release() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }

 private:
  int _fd = -1;
};

// Writes handed to a store's writer thread and not yet committed, by file: a second store opened on the
// same file in this process waits for them, so it reads what the first one has saved.
class PendingWrites {
 public:
  static PendingWrites& Get() {
    static PendingWrites pending;
    return pending;
  }
  void Add(const std::string& file) {
    std::lock_guard lock(_mutex);
    ++_count[file];
  }
  void Done(const std::string& file) {
    std::lock_guard lock(_mutex);
    if (--_count[file] <= 0) _count.erase(file);
    _changed.notify_all();
  }
  void WaitFor(const std::string& file) {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return _count.count(file) == 0; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::map<std::string, int> _count;
};

}  // namespace

struct Prefs::Impl {
  using Value = std::variant<int, std::string>;
  sqlite3* db = nullptr;
  bool dbWritable = false;  // db was opened read-write and set up
  std::map<std::string, Value> values;
  std::set<std::string> dirty;    // set since the last successful Save
  std::set<std::string> deleted;  // deleted since the last successful Save (and not set again)
  bool deleteAll = false;
  Prefs::Access access = Prefs::Access::ReadWrite;
  bool readable = false;
  bool locked = false;
  bool faultLogged = false;  // the current fault was logged; the next success says it is over
  // Nothing could be read at the start: the records the disk turns out to hold are kept, and the
  // session's own values for them are never written.
  bool unread = false;
  std::set<std::string> keptFromDisk;
  std::string fault;
  FolderLock lock;

  // What one flush writes: every key set since the last one with its value, the keys deleted, and
  // whether everything was deleted first.
  struct Changes {
    bool deleteAll = false;
    std::set<std::string> deleted;
    std::map<std::string, Value> put;
    bool empty() const { return !deleteAll && deleted.empty() && put.empty(); }
  };

  // The background writer: flushes run in order on one thread with their own copy of the changes. After
  // a failed flush the later ones are not written (a later commit without the failed one would put a mix
  // on disk); they are handed back, whole, to the next Save on the main thread.
  std::string file;
  std::thread writer;
  std::mutex writerMutex;
  std::condition_variable writerWake, writerIdle;
  std::deque<Changes> queue;
  bool writing = false, stopWriter = false;
  std::optional<Changes> failed;
  std::string failedError;

  ~Impl() {
    StopWriter();
    Close();
  }

  void StopWriter() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(writerMutex);
      stopWriter = true;
    }
    writerWake.notify_all();
    writer.join();
  }

  void Enqueue(Changes changes) {
    PendingWrites::Get().Add(file);
    {
      std::lock_guard lock(writerMutex);
      queue.push_back(std::move(changes));
    }
    if (!writer.joinable()) writer = std::thread([this] { WriterLoop(); });
    writerWake.notify_one();
  }

  void WriterLoop() {
    std::unique_lock lock(writerMutex);
    for (;;) {
      writerWake.wait(lock, [&] { return stopWriter || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and everything handed over is written
      Changes changes = std::move(queue.front());
      queue.pop_front();
      writing = true;
      bool skip = failed.has_value();
      lock.unlock();
      std::string error;
      bool ok = !skip && Write(changes, error);
      lock.lock();
      writing = false;
      if (!ok) {
        if (!failed) {
          failed = std::move(changes);
          failedError = error;
        } else {
          Merge(*failed, std::move(changes));
        }
      }
      PendingWrites::Get().Done(file);
      if (queue.empty()) writerIdle.notify_all();
    }
  }

  // Folds a later flush into an earlier one.
  static void Merge(Changes& into, Changes later) {
    if (later.deleteAll) {
      into.deleteAll = true;
      into.put.clear();
      into.deleted.clear();
    }
    for (auto& key : later.deleted) {
      into.put.erase(key);
      into.deleted.insert(key);
    }
    for (auto& [key, value] : later.put) {
      into.deleted.erase(key);
      into.put[key] = std::move(value);
    }
  }

  // Main thread: waits for the writer; a failed flush's keys that were not changed since become pending
  // again and the fault is noted, so the next flush (synchronous, reopening the store) retries them.
  void TakeBackFailed() {
    std::optional<Changes> back;
    std::string error;
    {
      std::unique_lock lock(writerMutex);
      writerIdle.wait(lock, [&] { return queue.empty() && !writing; });
      back.swap(failed);
      error = failedError;
    }
    if (!back) return;
    if (back->deleteAll) deleteAll = true;
    for (const auto& key : back->deleted)
      if (!values.count(key) && !dirty.count(key)) deleted.insert(key);
    for (const auto& [key, value] : back->put)
      if (values.count(key) && !dirty.count(key) && !deleted.count(key)) dirty.insert(key);
    Close();  // reopened by the next flush
    NoteFault(file, "saving failed: " + error + " (the values stay in memory)");
  }

  Changes TakeChanges() {
    Changes changes;
    changes.deleteAll = deleteAll;
    changes.deleted = deleted;
    for (const auto& key : dirty)
      if (auto it = values.find(key); it != values.end()) changes.put.emplace(key, it->second);
    return changes;
  }
  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    dbWritable = false;
  }

  // Reads every row of the open db into `into`; SQLite's code on failure.
  int ReadRows(std::map<std::string, Value>& into, std::string& error) {
    int rc = SQLITE_OK;
    {
      Statement quick(db, "PRAGMA quick_check", rc);
      if (rc != SQLITE_OK) {
        error = SqliteError(db, rc);
        return sqlite3_extended_errcode(db);
      }
      rc = sqlite3_step(quick.stmt);
      if (rc != SQLITE_ROW) {
        error = SqliteError(db, rc);
        return sqlite3_extended_errcode(db);
      }
      const unsigned char* verdict = sqlite3_column_text(quick.stmt, 0);
      if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
        error = "malformed: " + std::string(verdict ? reinterpret_cast<const char*>(verdict) : "?");
        return SQLITE_CORRUPT;
      }
    }
    Statement select(db, "SELECT key, kind, value FROM prefs", rc);
    if (rc != SQLITE_OK) {
      // A database without our table (a fresh file that could not be set up) holds no records.
      std::string message = sqlite3_errmsg(db);
      if (message.find("no such table") != std::string::npos) return SQLITE_OK;
      error = SqliteError(db, rc);
      return sqlite3_extended_errcode(db);
    }
    std::map<std::string, Value> rows;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)),
                      size_t(sqlite3_column_bytes(select.stmt, 0)));
      int kind = sqlite3_column_int(select.stmt, 1);
      if (kind == 0) {
        rows[key] = sqlite3_column_int(select.stmt, 2);
      } else {
        const unsigned char* text = sqlite3_column_text(select.stmt, 2);
        rows[key] = std::string(text ? reinterpret_cast<const char*>(text) : "",
                                size_t(sqlite3_column_bytes(select.stmt, 2)));
      }
    }
    if (rc != SQLITE_DONE) {
      error = SqliteError(db, rc);
      return sqlite3_extended_errcode(db);
    }
    into = std::move(rows);
    return SQLITE_OK;
  }

  // Opens the file for reading and writing (creating it) and reads every row into `into`.
  OpenFailure OpenWritable(const std::string& file, std::map<std::string, Value>& into, std::string& error) {
    Close();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      error = SqliteError(db, rc);
      Close();
      return Classify(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // WAL: a commit is one append to the log plus a sync, and a torn append is discarded on recovery, so
    // a kill during Save leaves the previous or the new state. FULL syncs the log on every commit. A
    // scratch store is thrown away after its run: no syncs, and no journal file.
    bool scratch = access == Prefs::Access::Scratch;
    if (!Exec(db, scratch ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL", error) ||
        !Exec(db, scratch ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL", error) ||
        !Exec(db, kSchema, error)) {
      OpenFailure failure = Classify(sqlite3_extended_errcode(db));
      Close();
      return failure;
    }
    if ((rc = ReadRows(into, error)) != SQLITE_OK) {
      Close();
      return Classify(rc);
    }
    dbWritable = true;
    return OpenFailure::None;
  }

  // Opens the file for reading only and reads every row; never creates or changes a file. Falls back to
  // reading the database file as it stands when its side files cannot be made (a read-only folder).
  OpenFailure OpenReadOnly(const std::string& file, std::string& error) {
    Close();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
      values.clear();
      return OpenFailure::None;  // no store yet: an empty one
    }
    OpenFailure failure = OpenFailure::Fault;
    for (bool immutable : {false, true}) {
      std::string name = immutable ? FileUri(file) + "?immutable=1" : file;
      int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
      int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        rc = ReadRows(values, error);
        if (rc == SQLITE_OK) return OpenFailure::None;
      } else {
        error = SqliteError(db, rc);
      }
      Close();
      failure = Classify(rc);
      if (failure == OpenFailure::Corrupt) break;
    }
    return failure;
  }

  // A fault that keeps the store from being read or written: logged once until it is over.
  void NoteFault(const std::string& file, const std::string& what) {
    fault = what;
    if (faultLogged) return;
    faultLogged = true;
    Log::Error("Prefs: " + file + ": " + what + "; the file is left as it is" +
               (access == Prefs::Access::ReadOnly ? std::string() : "; saving is retried at every flush"));
  }

  // Before a flush: a store that could not be written is opened read-write again. After a start that
  // read nothing, the records now found on disk are taken over and kept.
  bool Reopen(const std::string& file, std::string& error) {
    if (dbWritable) return true;
    std::map<std::string, Value> rows;
    if (OpenWritable(file, rows, error) != OpenFailure::None) return false;
    if (unread) {
      for (auto& [key, value] : rows) {
        values[key] = value;
        dirty.erase(key);
        deleted.erase(key);
        keptFromDisk.insert(key);
      }
      if (!rows.empty())
        Log::Warning("Prefs: the store " + file + " can be read again; its " + std::to_string(rows.size()) +
                     " records are kept over the ones made since the start");
      unread = false;
      readable = true;
    }
    return true;
  }

  void MarkSet(const std::string& key) {
    dirty.insert(key);
    deleted.erase(key);
  }

  // Writes the changes in one transaction (the main thread's flush, or the writer's).
  bool Write(const Changes& changes, std::string& error) {
    if (!db) {
      error = "the store is not open";
      return false;
    }
    if (changes.empty()) return true;
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    auto fail = [&](const std::string& what) {
      error = what;
      std::string ignored;
      Exec(db, "ROLLBACK", ignored);
      return false;
    };
    int rc = SQLITE_OK;
    if (changes.deleteAll && !Exec(db, "DELETE FROM prefs", error)) return fail(error);
    {
      Statement del(db, "DELETE FROM prefs WHERE key = ?1", rc);
      if (rc != SQLITE_OK) return fail(SqliteError(db, rc));
      for (const auto& key : changes.deleted) {
        sqlite3_bind_text(del.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if ((rc = sqlite3_step(del.stmt)) != SQLITE_DONE) return fail(SqliteError(db, rc));
        sqlite3_reset(del.stmt);
      }
    }
    {
      Statement put(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", rc);
      if (rc != SQLITE_OK) return fail(SqliteError(db, rc));
      for (const auto& [key, value] : changes.put) {
        sqlite3_bind_text(put.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
          sqlite3_bind_int(put.stmt, 2, 0);
          sqlite3_bind_int(put.stmt, 3, *i);
        } else {
          const std::string& text = std::get<std::string>(value);
          sqlite3_bind_int(put.stmt, 2, 1);
          sqlite3_bind_text(put.stmt, 3, text.data(), int(text.size()), SQLITE_STATIC);
        }
        if ((rc = sqlite3_step(put.stmt)) != SQLITE_DONE) return fail(SqliteError(db, rc));
        sqlite3_reset(put.stmt);
      }
    }
    if (!Exec(db, "COMMIT", error)) return fail(error);
    return true;
  }

  bool Flush(std::string& error) {
    if (!Write(TakeChanges(), error)) return false;
    dirty.clear();
    deleted.clear();
    deleteAll = false;
    return true;
  }
};

Prefs::Prefs(std::string file, Access access) : _impl(std::make_unique<Impl>()), _file(std::move(file)) {
  Impl& impl = *_impl;
  impl.access = access;
  impl.file = _file;
  PendingWrites::Get().WaitFor(_file);
  std::error_code ec;
  auto parent = std::filesystem::path(_file).parent_path();
  if (access == Access::ReadOnly) {
    std::string error;
    OpenFailure failure = impl.OpenReadOnly(_file, error);
    impl.readable = failure == OpenFailure::None;
    impl.fault = impl.readable ? "opened read-only" : "the store cannot be read: " + error;
    return;
  }
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!impl.lock.Take(parent.string(), access == Access::Exclusive)) {
    impl.locked = true;
    impl.fault = "the store is in use by a running game (it holds the store's lock)";
    return;
  }
  std::string error;
  OpenFailure failure = impl.OpenWritable(_file, impl.values, error);
  if (failure == OpenFailure::None) {
    impl.readable = true;
    return;
  }
  if (failure == OpenFailure::Fault) {
    // A full disk, an I/O error, a read-only folder: keep the file, run on what can be read.
    std::string readError;
    OpenFailure read = impl.OpenReadOnly(_file, readError);
    impl.readable = read == OpenFailure::None;
    impl.unread = !impl.readable;
    if (impl.unread) impl.values.clear();
    impl.NoteFault(_file, "the store cannot be written: " + error +
                              (impl.readable ? "; running read-only on its records"
                                             : "; nor read (" + readError + "): running on an empty store in memory"));
    if (read != OpenFailure::Corrupt) return;
    error = readError;
  }

  // SQLite says the file is no database or a malformed one: keep it for inspection and start a fresh
  // store, so the game always runs and nothing already on disk is overwritten.
  impl.Close();
  impl.values.clear();
  impl.unread = false;
  impl.faultLogged = false;
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  std::string aside = _file + ".unreadable-" + std::to_string(stamp);
  for (int n = 1; std::filesystem::exists(aside, ec); ++n)
    aside = _file + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  std::filesystem::rename(_file, aside, ec);
  if (ec) {
    // Not even renamed (a read-only folder): leave it and run in memory rather than touch it.
    impl.NoteFault(_file, "the store is unreadable (" + error + ") and cannot be moved aside (" + ec.message() +
                              "); running on an empty store in memory");
    return;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(_file + suffix, ignored)) std::filesystem::rename(_file + suffix, aside + suffix, ignored);
  }
  Log::Error("Prefs: the store " + _file + " is unreadable (" + error + "); moved aside to " + aside +
             "; starting an empty store");
  std::string second;
  if (impl.OpenWritable(_file, impl.values, second) == OpenFailure::None) {
    impl.readable = true;
  } else {
    impl.values.clear();
    impl.readable = true;  // the fresh store is empty, whether or not it could be made yet
    impl.NoteFault(_file, "cannot create the store (" + second + "); values stay in memory only");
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
  if (_impl->keptFromDisk.count(key)) return;
  _impl->values[key] = value;
  _impl->MarkSet(key);
}

void Prefs::SetInt(const std::string& key, int value) {
  if (_impl->keptFromDisk.count(key)) return;
  _impl->values[key] = value;
  _impl->MarkSet(key);
}

void Prefs::DeleteKey(const std::string& key) {
  if (_impl->keptFromDisk.count(key)) return;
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
  Impl& impl = *_impl;
  if (impl.access == Access::ReadOnly || impl.locked) return false;
  impl.TakeBackFailed();
  std::string error;
  if (impl.Reopen(_file, error) && impl.Flush(error)) {
    if (impl.faultLogged) Log::Info("Prefs: the store " + _file + " is written again; nothing was lost");
    impl.faultLogged = false;
    impl.fault.clear();
    return true;
  }
  impl.NoteFault(_file, "saving failed: " + error + " (the values stay in memory)");
  return false;
}

bool Prefs::SaveInBackground() {
  Impl& impl = *_impl;
  if (impl.access == Access::ReadOnly || impl.locked) return false;
  bool failed = false;
  {
    std::lock_guard lock(impl.writerMutex);
    failed = impl.failed.has_value();
  }
  // A store with a fault (or a failed background flush) is flushed on this thread, where reopening it and
  // taking over what the disk holds again are handled.
  if (failed || !impl.dbWritable || impl.unread || !impl.fault.empty()) return Save();
  Impl::Changes changes = impl.TakeChanges();
  if (changes.empty()) return true;
  impl.dirty.clear();
  impl.deleted.clear();
  impl.deleteAll = false;
  impl.Enqueue(std::move(changes));
  return true;
}

void Prefs::WaitForWrites() { _impl->TakeBackFailed(); }

bool Prefs::readable() const { return _impl->readable; }
bool Prefs::writable() const { return _impl->dbWritable && _impl->fault.empty(); }
bool Prefs::locked() const { return _impl->locked; }
const std::string& Prefs::fault() const { return _impl->fault; }

std::vector<std::string> Prefs::SetAsideFiles(const std::string& file) {
  std::vector<std::string> found;
  std::filesystem::path path(file);
  std::string prefix = path.filename().string() + ".unreadable-";
  std::error_code ec;
  auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool side = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.rfind(prefix, 0) == 0 && !side) found.push_back(it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {
// The engine's store, made on first use and closed with the engine.
class PrefsService final : public EngineService {
 public:
  explicit PrefsService(Engine& engine)
      : prefs(StoreFile(engine), engine.scratchStore() ? Prefs::Access::Scratch : Prefs::Access::ReadWrite) {}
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
