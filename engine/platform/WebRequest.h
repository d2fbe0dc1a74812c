#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::platform {

// Answer of one blocking web request. `ok` is false when no HTTP answer arrived (no network, refused,
// time-out, bad address); then `error` says why and the other members are empty.
struct WebResponse {
  bool ok = false;
  long status = 0;
  // Header lines of the final answer, in the order the server sent them (names as sent).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string error;
  bool timedOut = false;
};

struct WebRequestOptions {
  long timeoutMs = 10000;               // whole request, connection included
  size_t maxBodyBytes = 8 * 1024 * 1024;  // larger answers fail instead of filling memory
  bool followRedirects = true;
};

// Blocking GET on the calling thread. Only http and https addresses are accepted.
WebResponse HttpGet(const std::string& url, const WebRequestOptions& options = {});

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", and the older forms HTTP allows) as seconds since 1970
// UTC; none when it does not parse.
std::optional<std::time_t> ParseHttpDate(const std::string& value);

}  // namespace engine::platform
