/*
 * Keeps the override in a function-local static, built on first use, and falls back to the default
 * identifier while it is empty.
 */
#include "engine/platform/Application.h"

namespace engine::platform {

namespace {
constexpr const char* kDefaultIdentifier = "ru.tovrik.game";
std::string& Override() {
  static std::string value;
  return value;
}
}  // namespace

std::string ApplicationIdentifier() { return Override().empty() ? kDefaultIdentifier : Override(); }

void SetApplicationIdentifier(const std::string& identifier) { Override() = identifier; }

}  // namespace engine::platform
