#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace analytics_sdk {

// An account registered with the analytics SDK (the game registers one per device).
class AnalyticsAccount {
 public:
  explicit AnalyticsAccount(std::string accountId) : _accountId(std::move(accountId)) {}
  const std::string& accountId() const { return _accountId; }

 private:
  std::string _accountId;
};

// Local analytics SDK: a session per start, a stable random device id, an account, and named events.
// Every record is one JSON line appended to "events.jsonl" in the storage folder; nothing leaves the
// device. Identifiers are never written to the engine log; the application id is stored masked.
class AnalyticsSdk {
 public:
  // Starts a session (writes a "session_start" record). A second Init ends the running session first.
  // False (logged) when the storage folder cannot be used.
  static bool Init(const std::string& appId, const std::string& channel, const std::string& storageDir);
  static bool Started();

  // The device id: 32 random hexadecimal characters made once and kept in the storage folder.
  static std::string GetDeviceId();

  // Registers the account (writes an "account" record) and returns it; null before Init.
  static std::shared_ptr<AnalyticsAccount> SetAccount(const std::string& accountId);

  // Writes an "event" record; ignored before Init.
  static void OnEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object());

  // Ends the session (writes "session_end" with its length); ignored when no session runs.
  static void End();

  // File the records go to ("" before Init).
  static std::string EventsFile();
  // "abcd" + "*" for the rest: the form in which identifiers appear in records and logs.
  static std::string Mask(const std::string& id);
};

}  // namespace analytics_sdk
