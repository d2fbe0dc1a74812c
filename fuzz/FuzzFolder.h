#pragma once
// A scratch folder for harnesses that read their input from a file, made once per process.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string dir = (std::filesystem::temp_directory_path() / ("tovrik-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return folder;
}

inline void WriteFile(const std::string& file, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz
