#pragma once
#include <string>
#include <vector>

namespace engine::platform {

// The user's languages, most wanted first, as lower-case ISO 639 codes ("zh", "ru", "en"): the system's
// preferred locales, else the POSIX locale variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). "C" and
// "POSIX" name no language; duplicates are dropped. Empty when nothing says.
std::vector<std::string> PreferredLanguages();

// The language codes of one locale list: "zh_CN.UTF-8", "ru-RU", "en_US:de" (colon-separated, as LANGUAGE
// writes it). Exposed for the parsing rules to be tested without the environment.
std::vector<std::string> LanguagesOfLocaleList(const std::string& list);

}  // namespace engine::platform
