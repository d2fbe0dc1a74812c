#pragma once
#include <string>

namespace ru::tovrik::core::Constants {

struct MusicType {
  static inline const std::string Main = "";
};

struct SoundType {
  // The sound a window button asks for.
  static inline const std::string ButtonClick = "ButtonClick";
};

}  // namespace ru::tovrik::core::Constants
