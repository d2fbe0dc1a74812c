#pragma once

namespace engine {

// File-system faults on demand for the preferences store, so tests can show what the store does on a
// full disk, in a read-only folder or on a failing device without needing one. While a fault is set,
// every store file opened afterwards goes through a wrapper of the default file system:
//   DiskFull  - writes fail as on a full disk (reads work);
//   ReadOnly  - files can only be opened for reading, as in a folder without write permission;
//   IoError   - reads and writes fail as on a failing device.
// Clear() lifts the fault for files opened from then on and for writes through files already open.
class StoreFaults {
 public:
  enum class Fault { None, DiskFull, ReadOnly, IoError };
  static void Set(Fault fault);
  static void Clear() { Set(Fault::None); }
  static Fault Current();
};

}  // namespace engine
