/*
 * Keeps one analytics session for the whole process and appends its records to a local file. Init
 * closes a running session, prepares the folder and the device id, and writes the opening record;
 * accounts and events add records while the session runs, and End writes the closing one. The
 * public calls that touch the shared state take its mutex, and the internal helpers that use that
 * state rely on the lock being held already.
 */
#include "packages/analytics_sdk/AnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "engine/core/Log.h"

namespace analytics_sdk {
namespace {

// Guarded by its mutex. Ending a session resets only the started flag and the account, so the file
// name and device id stay readable and the sequence keeps counting into the next session.
struct State {
  std::mutex mutex;
  bool started = false;
  std::string dir;
  std::string file;
  std::string deviceId;
  std::string sessionId;
  std::string channel;
  std::string maskedAppId;
  std::shared_ptr<AnalyticsAccount> account;
  int64_t sessionStartMs = 0;
  uint64_t sequence = 0;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe.
State& S() {
  static State state;
  return state;
}

// Wall-clock time, so records of different runs can be compared; a duration between two readings
// moves with any clock adjustment.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string RandomHex(size_t chars) {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string out;
  for (size_t i = 0; i < chars; ++i) out += "0123456789abcdef"[digit(device)];
  return out;
}

// Accepts just what RandomHex(32) produces, so upper-case digits or a wrong length count as damage
// and lead to a new id.
bool IsHex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Reads the stored device id, or makes and stores a new one (a damaged file is replaced).
std::string LoadDeviceId(const std::string& dir) {
  std::string path = dir + "/device_id";
  std::ifstream in(path);
  std::string id;
  if (in && std::getline(in, id) && IsHex32(id)) return id;
  id = RandomHex(32);
  // The id is written aside and renamed into place, so the old file stays until the new one
  // replaces it. An id cut short by a failed write does not pass IsHex32 on the next run.
  std::string temp = path + ".tmp";
  {
    // Owner-only from the moment it exists.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::string line = id + '\n';
      if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) engine::Log::Warning("AnalyticsSdk: cannot write " + temp);
      ::close(fd);
    }
  }
  std::error_code ec;
  // The mode given to open applies only to a newly created file; a leftover temporary file would
  // keep its old permissions.
  std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ec);
  std::filesystem::rename(temp, path, ec);
  // The fresh id still serves this run; without a stored file the next run makes another.
  if (ec) engine::Log::Warning("AnalyticsSdk: cannot store the device id");
  return id;
}

// Appends one record (caller holds the mutex).
void Append(State& s, nlohmann::json record) {
  // Counted before the write is tried, so a record that fails to be written leaves a gap in the
  // numbers.
  record["seq"] = ++s.sequence;
  record["time"] = NowMs();
  record["session"] = s.sessionId;
  // The records carry the device id: owner-only like the device-id file, also when an older run made
  // the file with wider permissions.
  int fd = ::open(s.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    engine::Log::Warning("AnalyticsSdk: cannot write " + s.file);
    return;
  }
  ::fchmod(fd, 0600);
  // dump() without indentation escapes line breaks inside strings, which keeps each record on one
  // line.
  std::string line = record.dump() + '\n';
  bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
  ::close(fd);
  if (!written) engine::Log::Warning("AnalyticsSdk: cannot write " + s.file);
}

// Shared by Init and End, which already hold the mutex; std::mutex must not be locked twice by one
// thread.
void EndLocked(State& s) {
  if (!s.started) return;
  Append(s, {{"type", "session_end"}, {"durationMs", NowMs() - s.sessionStartMs}});
  s.started = false;
  s.account.reset();
}

}  // namespace

std::string AnalyticsSdk::Mask(const std::string& id) {
  // Short ids are hidden completely: "abc" gives "***", while "abcdef" gives "abcd**".
  if (id.size() <= 4) return std::string(id.size(), '*');
  return id.substr(0, 4) + std::string(id.size() - 4, '*');
}

bool AnalyticsSdk::Init(const std::string& appId, const std::string& channel, const std::string& storageDir) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Must run before the fields below are overwritten, so that the closing record goes to the old
  // file with the old session id and start time. If the new folder then fails, no session is left
  // running.
  EndLocked(s);
  std::error_code ec;
  std::filesystem::create_directories(storageDir, ec);
  if (ec) {
    engine::Log::Error("AnalyticsSdk: cannot use the storage folder " + storageDir);
    return false;
  }
  s.dir = storageDir;
  s.file = storageDir + "/events.jsonl";
  s.deviceId = LoadDeviceId(storageDir);
  s.sessionId = RandomHex(16);
  s.channel = channel;
  s.maskedAppId = Mask(appId);
  s.sessionStartMs = NowMs();
  s.started = true;
  Append(s, {{"type", "session_start"}, {"app", s.maskedAppId}, {"channel", channel}, {"device", s.deviceId}});
  engine::Log::Info("AnalyticsSdk: session started, channel " + channel);
  return true;
}

bool AnalyticsSdk::Started() {
  std::lock_guard lock(S().mutex);
  return S().started;
}

// Returns a copy made under the lock; empty until an Init has succeeded, and still set after End.
std::string AnalyticsSdk::GetDeviceId() {
  std::lock_guard lock(S().mutex);
  return S().deviceId;
}

std::shared_ptr<AnalyticsAccount> AnalyticsSdk::SetAccount(const std::string& accountId) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.started) return nullptr;
  s.account = std::make_shared<AnalyticsAccount>(accountId);
  Append(s, {{"type", "account"}, {"account", accountId}});
  return s.account;
}

void AnalyticsSdk::OnEvent(const std::string& name, const nlohmann::json& parameters) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.started) return;
  Append(s, {{"type", "event"}, {"name", name}, {"parameters", parameters}});
}

void AnalyticsSdk::End() {
  std::lock_guard lock(S().mutex);
  EndLocked(S());
}

std::string AnalyticsSdk::EventsFile() {
  std::lock_guard lock(S().mutex);
  return S().file;
}

}  // namespace analytics_sdk
