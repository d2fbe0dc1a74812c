#include "engine/platform/SystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL.h>

namespace engine::platform {

namespace {

void AddUnique(std::vector<std::string>& out, const std::string& code) {
  if (code.empty() || std::find(out.begin(), out.end(), code) != out.end()) return;
  out.push_back(code);
}

// "zh_CN.UTF-8@x" → "zh"; "C", "POSIX" and anything that is not 2-3 letters → "".
std::string CodeOfLocale(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code += char(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "c" || code == "posix" || code.size() < 2 || code.size() > 3) return "";
  if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); })) return "";
  return code;
}

}  // namespace

std::vector<std::string> LanguagesOfLocaleList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    AddUnique(out, CodeOfLocale(list.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> PreferredLanguages() {
  std::vector<std::string> out;
#if defined(__linux__) && !defined(__ANDROID__)
  // A desktop system keeps them in the environment, where SDL reads them too (its hint's comma-separated
  // list, else LANG followed by LANGUAGE's list): reading them here spares a run without a window loading
  // SDL and the libraries behind it (tens of them, the window system's and the sound's) only to ask.
  if (const char* hint = std::getenv("SDL_PREFERRED_LOCALES"); hint && *hint) {
    std::string list = hint;
    std::replace(list.begin(), list.end(), ',', ':');
    out = LanguagesOfLocaleList(list);
  } else {
    for (const char* name : {"LANG", "LANGUAGE"})
      if (const char* value = std::getenv(name))
        for (const auto& code : LanguagesOfLocaleList(value)) AddUnique(out, code);
  }
#else
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (SDL_Locale* l = locales; l->language; ++l) AddUnique(out, CodeOfLocale(l->language));
    SDL_free(locales);
  }
#endif
  if (!out.empty()) return out;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    for (const auto& code : LanguagesOfLocaleList(value)) AddUnique(out, code);
    if (!out.empty()) break;
  }
  return out;
}

}  // namespace engine::platform
