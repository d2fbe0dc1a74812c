#include "engine/render/gl/GLProgramCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Fnv1a.h"
#include "engine/core/Log.h"

namespace engine::gl {

namespace {

// A file: the magic, the driver's binary format and the key's length (32 bits each, native order: the
// cache never leaves the machine), the key, then the binary.
constexpr char kMagic[8] = {'t', 'v', 'g', 'l', 'p', 'r', 'g', '1'};
constexpr size_t kHeader = sizeof kMagic + 2 * sizeof(uint32_t);
constexpr uintmax_t kMaxFile = 16u << 20;  // far above any program of ours: anything larger is not one

}  // namespace

void ProgramCache::Open(const std::string& folder, void* (*getProcAddress)(const char*)) {
  _folder.clear();
  if (folder.empty() || !gl::LoadProgramBinaries(getProcAddress)) return;
  _folder = folder;
}

std::string ProgramCache::FileFor(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key)));
  return _folder + "/" + name;
}

GLuint ProgramCache::Load(const std::string& key, bool separable) const {
  if (!enabled()) return 0;
  std::string path = FileFor(key);
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size <= kHeader + key.size() || size > kMaxFile) return 0;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> file(size);
  if (!in.read(file.data(), std::streamsize(size))) return 0;
  uint32_t format = 0, keySize = 0;
  std::memcpy(&format, file.data() + sizeof kMagic, sizeof format);
  std::memcpy(&keySize, file.data() + sizeof kMagic + sizeof format, sizeof keySize);
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0 || keySize != key.size() ||
      std::memcmp(file.data() + kHeader, key.data(), key.size()) != 0)
    return 0;
  const char* binary = file.data() + kHeader + key.size();
  GLuint program = gl::CreateProgram();
  if (separable) gl::ProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
  gl::ProgramBinary(program, format, binary, GLsizei(file.size() - kHeader - key.size()));
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    gl::DeleteProgram(program);
    // A format the driver does not know is an error, not only a miss (a few reads clear every flag).
    for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {}
    return 0;
  }
  // Used now: Prune keeps it (its access time, which the system may not update on reads by itself).
  const timespec used[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
  utimensat(AT_FDCWD, path.c_str(), used, 0);
  return program;
}

void ProgramCache::Prune(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  const time_t now = std::time(nullptr);
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    std::string name = path.filename().string();
    bool program = name.size() == 20 && name.ends_with(".bin");
    bool aside = name.ends_with(".tmp") && name.find(".bin.") != std::string::npos;
    struct stat info {};
    if ((!program && !aside) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    time_t last = program ? std::max(info.st_atime, info.st_mtime) : info.st_mtime;
    if (now - last >= (program ? time_t(UNUSED_DAYS) * 24 * 3600 : 3600)) {
      std::error_code removed;
      std::filesystem::remove(path, removed);  // another start may have removed it first
    }
  }
}

void ProgramCache::PrepareToLink(GLuint program) const {
  if (enabled()) gl::ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void ProgramCache::Store(const std::string& key, GLuint program) const {
  if (!enabled() || !program) return;
  GLint length = 0;
  gl::GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> file(kHeader + key.size() + size_t(length));
  GLenum format = 0;
  gl::GetProgramBinary(program, length, &length, &format, file.data() + kHeader + key.size());
  if (length <= 0) return;
  file.resize(kHeader + key.size() + size_t(length));
  uint32_t format32 = format, keySize = uint32_t(key.size());
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  std::memcpy(file.data() + sizeof kMagic, &format32, sizeof format32);
  std::memcpy(file.data() + sizeof kMagic + sizeof format32, &keySize, sizeof keySize);
  std::memcpy(file.data() + kHeader, key.data(), key.size());

  std::error_code ec;
  std::filesystem::create_directories(_folder, ec);
  std::string path = FileFor(key);
  // Another process may be storing the same program: each writes its own file aside.
  std::string aside = path + "." + std::to_string(::getpid()) + ".tmp";
  bool written = false;
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    written = bool(out.write(file.data(), std::streamsize(file.size())));
  }
  if (written) std::filesystem::rename(aside, path, ec);
  if (!written || ec) {
    std::filesystem::remove(aside, ec);
    if (!std::exchange(_warned, true)) Log::Warning("RenderSystem: cannot keep compiled programs in " + _folder);
  }
}

}  // namespace engine::gl
