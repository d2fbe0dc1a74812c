/*
 * Checks an address against fixed rules, then gives it to one of three places: the handler set for
 * the engine, the log when there is no engine or it is headless, or SDL. The check runs first, so
 * a refused address reaches none of them.
 */
#include "engine/platform/OpenUrl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"

namespace engine::platform {

namespace {
constexpr size_t kMaxLength = 2048;
constexpr std::array<const char*, 5> kSchemes = {"http", "https", "mailto", "market", "appmarket"};

struct HandlerSlot {
  std::function<bool(const std::string&)> handler;
};
// Owned by the engine: a test's handler ends with its engine.
std::function<bool(const std::string&)>& Handler() {
  static EngineLocal<HandlerSlot> slot;
  return slot.Get().handler;
}
}  // namespace

std::string CheckUrl(const std::string& url) {
  if (url.empty()) return "the address is empty";
  if (url.size() > kMaxLength) return "the address is longer than 2048 bytes";
  if (url.front() == '-') return "the address starts with '-'";
  // Read as unsigned, so UTF-8 bytes from 0x80 up pass; as signed char they would be negative and
  // count as below 0x20.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F || c == ' ') return "the address holds a control character or a space";
  auto colon = url.find(':');
  if (colon == std::string::npos) return "the address has no scheme";
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
    return "the scheme \"" + scheme + "\" is not one that may be opened";
  return "";
}

bool OpenUrl(const std::string& url) {
  if (std::string why = CheckUrl(url); !why.empty()) {
    Log::Warning("OpenUrl: refused (" + why + ")");
    return false;
  }
  // Asked before the headless test, so a handler also runs in a headless engine, and its result is
  // the caller's answer.
  if (auto& handler = Handler()) return handler(url);
  auto* engine = Engine::TryCurrent();
  if (!engine || engine->headless()) {
    Log::Info("OpenUrl (headless, not opened): " + url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("OpenUrl: the system could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void SetOpenUrlHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace engine::platform
