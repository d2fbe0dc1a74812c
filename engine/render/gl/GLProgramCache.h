#pragma once
// Internal to engine/render/gl: the driver's linked programs kept as its own binaries in a folder, so that
// a later start hands them back (glProgramBinary) instead of compiling their sources again. Compiling any
// source makes the driver build its whole library of built-in GLSL functions first and keep it for the
// life of the context (about 6 MB on the software rasteriser); a start whose programs all load from here
// never builds it.
#include <string>

#include "engine/render/gl/GLFunctions.h"

namespace engine::gl {

class ProgramCache {
 public:
  // Uses `folder` (made when the first program is stored) when the current context takes program binaries
  // (after gl::Load, through the same loader; null: SDL's); an empty folder or a driver without binary
  // formats turns the cache off.
  void Open(const std::string& folder, void* (*getProcAddress)(const char*) = nullptr);
  bool enabled() const { return !_folder.empty(); }

  // The program stored under `key` (every source it is linked from, in order), linked and ready; 0 when
  // none is stored, the file is damaged or belongs to another key, or the driver refuses it (another
  // driver version): the caller then compiles the sources and stores the result. `separable`: a single-
  // stage program for pipelines.
  GLuint Load(const std::string& key, bool separable) const;
  // Asks the driver to keep what Store needs (before the program is linked).
  void PrepareToLink(GLuint program) const;
  // Keeps a linked program's binary under `key` (written aside and renamed, so a reader never sees half a
  // file); a failure is logged and leaves the cache as it was.
  void Store(const std::string& key, GLuint program) const;

  // Removes from `folder` the programs no start has loaded for UNUSED_DAYS (an older version's, whose
  // sources changed: a loaded file is marked used, by its access time) and files a writer left aside an hour
  // ago or more (it was stopped half-way). Other files are left alone.
  static constexpr int UNUSED_DAYS = 60;
  static void Prune(const std::string& folder);

 private:
  std::string FileFor(const std::string& key) const;

  std::string _folder;
  mutable bool _warned = false;  // a folder that cannot be written is reported once
};

}  // namespace engine::gl
