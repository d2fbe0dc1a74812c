/*
 * Fetches an http or https address through libcurl and parses HTTP dates with the same library.
 * HttpGet checks the address, gets the function table that CurlLibrary fills on first use, and
 * points both callbacks at one Transfer on its stack. The blocking perform call then fills the
 * response through them. Failures come back as text in the response, with partial headers and body
 * dropped.
 */
#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include "engine/platform/SharedLibrary.h"

namespace engine::platform {
namespace {

// libcurl and the TLS, Kerberos and LDAP libraries behind it are opened at the first request: most runs
// never make one.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) init = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_getdate) getdate = nullptr;
  std::string error;  // why it is not available; "" when it is
};

const Curl& CurlLibrary() {
  // A static local is initialised once even when threads race to it, so curl_global_init runs once
  // here. A failed load is kept too: later calls get the same error without another try.
  static const Curl curl = [] {
    Curl c;
    static SharedLibrary library("libcurl.so.4");
    // A single & does not short-circuit, so all the lookups run and one failure is enough to clear
    // ok.
    bool ok = library.Bind(c.globalInit, "curl_global_init") & library.Bind(c.init, "curl_easy_init") &
              library.Bind(c.setopt, "curl_easy_setopt") & library.Bind(c.perform, "curl_easy_perform") &
              library.Bind(c.getinfo, "curl_easy_getinfo") & library.Bind(c.strerror, "curl_easy_strerror") &
              library.Bind(c.cleanup, "curl_easy_cleanup") & library.Bind(c.getdate, "curl_getdate");
    if (ok) c.globalInit(CURL_GLOBAL_DEFAULT);
    else c.error = "no web access (" + library.error() + ")";
    return c;
  }();
  return curl;
}

struct Transfer {
  WebResponse* response;
  size_t maxBody;
  // Lets HttpGet tell a stop made by OnBody from curl's other write failures.
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // The limit covers the whole body, not one chunk: with maxBody 100 and 90 bytes held, 10 more
  // fit and 11 abort.
  if (t->response->body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->response->body.append(data, n);
  return n;
}

std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  // base() points just past the last non-space, so only the tail goes. A string of spaces is
  // already empty by now.
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// curl passes one header line per call, not null-terminated, hence the explicit length. Skipped
// lines still return n, since a different count makes curl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  // A status line starts a new answer (redirects, 100-continue): keep only the last answer's headers.
  if (line.rfind("HTTP/", 0) == 0) {
    t->response->headers.clear();
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return n;  // blank line or malformed: skipped
  t->response->headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  return n;
}

bool IsHttpAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

WebResponse HttpGet(const std::string& url, const WebRequestOptions& options) {
  WebResponse response;
  if (!IsHttpAddress(url)) {
    response.error = "unsupported address (only http and https are allowed)";
    return response;
  }
  const Curl& api = CurlLibrary();
  if (!api.error.empty()) {
    response.error = api.error;
    return response;
  }
  CURL* curl = api.init();
  if (!curl) {
    response.error = "cannot create a request";
    return response;
  }
  Transfer transfer{&response, options.maxBodyBytes};
  // Zeroed so that an empty first byte later means curl left no message. Like transfer, it must
  // outlive the perform call, as curl holds a pointer to it.
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  api.setopt(curl, CURLOPT_URL, url.c_str());
  api.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
  api.setopt(curl, CURLOPT_MAXREDIRS, 5L);
  api.setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  // Connecting counts towards the total limit as well, so a slow connection can use up all of it.
  api.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.timeoutMs);
  api.setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: safe with threads
  api.setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  api.setopt(curl, CURLOPT_WRITEDATA, &transfer);
  api.setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  api.setopt(curl, CURLOPT_HEADERDATA, &transfer);
  api.setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  api.setopt(curl, CURLOPT_USERAGENT, "tovrik");
  CURLcode code = api.perform(curl);
  if (code == CURLE_OK) {
    // ok means an answer arrived, not that the server agreed: a 404 gives ok with status 404.
    response.ok = true;
    api.getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else {
    response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // The most specific reason wins: the size limit, then curl's detailed message, then the
    // general text for the code.
    response.error = transfer.tooLarge ? std::string("answer larger than the allowed size")
                     : errorBuffer[0]  ? std::string(errorBuffer)
                                       : std::string(api.strerror(code));
    response.headers.clear();
    response.body.clear();
  }
  api.cleanup(curl);
  return response;
}

std::optional<std::time_t> ParseHttpDate(const std::string& value) {
  const Curl& api = CurlLibrary();
  if (!api.error.empty()) return std::nullopt;
  std::time_t t = api.getdate(value.c_str(), nullptr);
  // curl_getdate returns -1 for text it cannot parse; "Sun, 06 Nov 1994 08:49:37 GMT" gives
  // 784111777.
  if (t == -1) return std::nullopt;
  return t;
}

}  // namespace engine::platform
