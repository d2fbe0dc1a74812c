#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// 64-bit FNV-1a of `bytes`, continuing from `hash` (start from FNV1A_OFFSET): a quick, stable name for
// content kept on disk (cache file names, marks), not a guard against anyone choosing collisions.
inline constexpr uint64_t FNV1A_OFFSET = 14695981039346656037ull;
inline constexpr uint64_t Fnv1a(std::string_view bytes, uint64_t hash = FNV1A_OFFSET) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

}  // namespace engine
