/*
 * Repeatedly asks a web server for its "Date" header and shows that time in a text field. Start
 * launches a routine that waits, makes the blocking request and passes the formatted result to
 * Show.
 */
#include "publisher/NetTime.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Text.h"
#include "publisher/BuildSettings.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::publisher::NetTime, "NetTime");

namespace ru::tovrik::publisher {

NetDateTime NetTime::GetNetDateTime() { return GetNetDateTime(BuildSettings::Current().TimeServerUrl, REQUEST_TIMEOUT_MS); }

NetDateTime NetTime::GetNetDateTime(const std::string& url, long timeoutMs) {
  // Remains the result when a good answer carries no "Date" header; Format then gives "0001-01-01
  // 00:00:00".
  NetDateTime result = NetDateTime::MinValue();
  engine::platform::WebRequestOptions options;
  options.timeoutMs = timeoutMs;
  options.maxBodyBytes = 1024 * 1024;
  engine::platform::WebResponse response = engine::platform::HttpGet(url, options);
  // No answer, or an error status, counts as no network.
  if (!response.ok || response.status >= 400) return NetDateTime::LocalNow();
  for (const auto& [name, value] : response.headers) {
    if (name != "Date") continue;  // exact, case-sensitive; a later "Date" wins
    auto date = ParseDateHeader(value);
    // One unreadable "Date" ends the search with the device clock, even if an earlier header was
    // read well.
    if (!date) return NetDateTime::LocalNow();
    result = *date;
  }
  return result;
}

std::optional<NetDateTime> NetTime::ParseDateHeader(const std::string& value) {
  auto t = engine::platform::ParseHttpDate(value);
  if (!t) return std::nullopt;
  return NetDateTime::FromUnixLocal(*t);
}

void NetTime::Start() { StartRoutine(DisplayRoutine()); }

engine::Routine NetTime::DisplayRoutine() {
  while (true) {
    // The wait comes first, so the first request is made half a second after Start.
    co_await engine::WaitForSeconds(REFRESH_SECONDS);
    Show(GetNetDateTime().Format());
  }
}

void NetTime::Show(const std::string& text) {
  shownText = text;
  if (textTime) textTime->SetText(text);
}

}  // namespace ru::tovrik::publisher
