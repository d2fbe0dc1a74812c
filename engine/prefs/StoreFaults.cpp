/*
 * Puts a thin SQLite VFS in front of the default one, which can refuse file operations on demand.
 * Set() registers the wrapper as the default VFS on its first call and stores the fault;
 * connections opened after that without naming a VFS come through Open(), which pairs each wrapper
 * file with the real file behind it. The I/O methods then either return an SQLite error code
 * picked by the current fault or forward to the real file. Connections opened before the first
 * Set() keep the plain VFS, so no fault reaches them.
 */
#include "engine/prefs/StoreFaults.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <sqlite3.h>

namespace engine {

namespace {

// Atomic because SQLite may do I/O on another thread than the one that calls Set(). It is read
// anew at each check, so a change also reaches files already open.
std::atomic<StoreFaults::Fault> fault{StoreFaults::Fault::None};

// A file of the wrapper: our methods in front, the real file of the default VFS behind it.
struct FaultFile {
  // Must stay the first member: SQLite sees only this part and passes pointers to it, which Real()
  // casts back.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
// Only IoError fails reads, so under DiskFull and ReadOnly the stored records can still be loaded.
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (fault == StoreFaults::Fault::IoError) return SQLITE_IOERR_READ;
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (fault == StoreFaults::Fault::DiskFull) return SQLITE_FULL;
  if (fault == StoreFaults::Fault::IoError) return SQLITE_IOERR_WRITE;
  if (fault == StoreFaults::Fault::ReadOnly) return SQLITE_READONLY;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (fault == StoreFaults::Fault::IoError) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// Version 2 methods: no memory-mapped reads, so every read goes through Read().
const sqlite3_io_methods kMethods = {2,        Close,     Read,   Write,  Truncate,   Sync,     FileSize,
                                     Lock,     Unlock,    CheckReservedLock,   FileControl, SectorSize,
                                     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
                                     nullptr,  nullptr};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs wrapper;

// SQLite passes szOsFile bytes of memory; the FaultFile takes the front and the real file's own
// structure the rest.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose after a failed open when pMethods is set, so it stays null until the real
  // file is open.
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  if (fault == StoreFaults::Fault::ReadOnly && (flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))) {
    // The database itself can still be read, as in a read-only folder; anything else cannot be made.
    if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
    // For example READWRITE | CREATE | MAIN_DB becomes READONLY | MAIN_DB.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
  if (rc == SQLITE_OK && f->real->pMethods) f->base.pMethods = &kMethods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return realVfs->xFullPathname(realVfs, name, n, out); }

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Must come before the registration below: afterwards the default is the wrapper itself, and
    // forwarding to it would recurse without end.
    realVfs = sqlite3_vfs_find(nullptr);
    wrapper = *realVfs;
    // Version 3 adds the system-call override methods, which the wrapper does not offer, so a real
    // version 3 is announced as 2.
    wrapper.iVersion = std::min(realVfs->iVersion, 2);
    // Room for both structures in SQLite's single allocation per file; Open() relies on it when it
    // places the real file at f + 1.
    wrapper.szOsFile = int(sizeof(FaultFile)) + realVfs->szOsFile;
    wrapper.zName = "tovrik-store-faults";
    wrapper.pAppData = nullptr;
    wrapper.xOpen = Open;
    wrapper.xDelete = Delete;
    wrapper.xAccess = Access;
    wrapper.xFullPathname = FullPathname;
    // The 1 makes the wrapper the default VFS. It stays registered, and with Fault::None it only
    // forwards.
    sqlite3_vfs_register(&wrapper, 1);
  });
}

}  // namespace

void StoreFaults::Set(Fault value) {
  Install();
  fault = value;
}

StoreFaults::Fault StoreFaults::Current() { return fault; }

}  // namespace engine
