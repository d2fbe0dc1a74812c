#pragma once
#include <string>

namespace engine::platform {

// The application identifier (the package name on Android; the desktop build uses the same name).
std::string ApplicationIdentifier();
// Overrides it (builds for another store, tests); an empty value restores the default.
void SetApplicationIdentifier(const std::string& identifier);

}  // namespace engine::platform
