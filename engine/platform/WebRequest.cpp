#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <curl/curl.h>

namespace engine::platform {
namespace {

void EnsureCurlGlobal() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  WebResponse* response;
  size_t maxBody;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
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
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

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
  EnsureCurlGlobal();
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "cannot create a request";
    return response;
  }
  Transfer transfer{&response, options.maxBodyBytes};
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: safe with threads
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tovrik");
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    response.ok = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else {
    response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    response.error = transfer.tooLarge ? std::string("answer larger than the allowed size")
                     : errorBuffer[0]  ? std::string(errorBuffer)
                                       : std::string(curl_easy_strerror(code));
    response.headers.clear();
    response.body.clear();
  }
  curl_easy_cleanup(curl);
  return response;
}

}  // namespace engine::platform
