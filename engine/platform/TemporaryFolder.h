#pragma once
#include <string>

namespace engine::platform {

// Creates a fresh, private folder under the system's temporary folder, named <prefix>-XXXXXX with a unique
// suffix; returns its path, or an empty string when it cannot be made. The caller removes it.
std::string MakeTemporaryFolder(const std::string& prefix);

}  // namespace engine::platform
