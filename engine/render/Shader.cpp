/*
 * Hands out the built-in shaders by name and passes image-effect work to the current engine's GPU
 * backend. Without an engine or a GPU, custom shaders count as unsupported and a blit does
 * nothing, leaving the destination as it was.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>

#include "engine/core/EngineLocal.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace engine {

std::string Shader::FragmentSource() const {
  std::string source;
  for (auto& line : fragment) source += line + "\n";
  return source;
}

namespace {
struct ShaderCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Shader>> shaders;
};
}  // namespace

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  static const char* builtins[] = {"Lit", "Unlit", "Transparent", "Particles", "Sprite"};
  // One set per engine, like its programs on the GPU.
  static EngineLocal<ShaderCache> shaders;
  auto& [mutex, cache] = shaders.Get();
  std::lock_guard lock(mutex);
  // Names are checked before the cache is touched, so unknown ones add no entry.
  for (const char* b : builtins) {
    if (name != b) continue;
    auto& shader = cache[name];
    if (!shader) {
      shader = std::make_shared<Shader>();
      shader->name = name;
    }
    return shader;
  }
  return nullptr;
}

bool Shader::isSupported() const {
  // A shader without fragment lines counts as supported even when no engine is running.
  if (builtin()) return true;
  auto* rs = RenderSystem::TryCurrent();
  // The gpu() test comes first, so the null backend is not asked about the source.
  return rs && rs->gpu() && rs->backend()->SupportsShader(FragmentSource());
}

bool SystemInfo::supportsImageEffects() {
  auto* rs = RenderSystem::TryCurrent();
  return rs && rs->gpu();
}

void Graphics::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  auto* rs = RenderSystem::TryCurrent();
  if (rs && rs->gpu()) rs->backend()->Blit(source, destination, material);
}

}  // namespace engine
