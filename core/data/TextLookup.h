#pragma once
#include <string>

namespace ru::tovrik::core::Data {

// The framework's text for a key: the registered localization manager's translation, or the key itself
// when no root (or no localization manager) is running, as in tools.
std::string TranslateOrKey(const std::string& key);

}  // namespace ru::tovrik::core::Data
