#pragma once
#include <cstdint>

namespace ru::tovrik::game::Data {

// Kinds of skin lists; skins are always asked for by kind.
enum class SkinType : int32_t { Skin = 0 };

}  // namespace ru::tovrik::game::Data
