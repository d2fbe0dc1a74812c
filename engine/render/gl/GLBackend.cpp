// OpenGL 3.3 core backend on SDL2: a window (or an offscreen surface), a multisampled scene target that
// every pass draws into, a resolved copy that is read back and shown.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLFunctions.h"
#include "engine/render/gl/GLShaders.h"

namespace engine {

namespace {

// --- programs

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint shader = gl::CreateShader(type);
  const char* text = source.c_str();
  gl::ShaderSource(shader, 1, &text, nullptr);
  gl::CompileShader(shader);
  GLint ok = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    gl::DeleteShader(vs);
    return 0;
  }
  GLuint program = gl::CreateProgram();
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  gl::LinkProgram(program);
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
    error = log;
    gl::DeleteProgram(program);
    return 0;
  }
  return program;
}

// A program with its uniform locations looked up once.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  GLint operator[](const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint loc = gl::GetUniformLocation(id, name.c_str());
    locations[name] = loc;
    return loc;
  }
};

// --- GPU copies of meshes and textures

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  uint64_t version = 0;
  std::shared_ptr<LifeToken> life;
  uint64_t lastUsed = 0;
};

struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
  std::shared_ptr<LifeToken> life;
  uint64_t lastUsed = 0;
};

// A glyph cache texture for one font at one raster size (8-bit coverage, shelf packing).
struct GlyphAtlas {
  static constexpr int SIZE = 1024;
  GLuint texture = 0;
  int x = 1, y = 1, rowHeight = 0;
  struct Glyph {
    glm::vec4 uv{0.0f};  // x0, y0, x1, y1 (y0 at the bitmap's bottom)
    glm::vec2 size{0.0f}, offset{0.0f};
  };
  std::unordered_map<uint32_t, Glyph> glyphs;
  std::weak_ptr<Font> font;
};

struct GLRenderTexture final : RenderTexture {
  GLuint fbo = 0, texture = 0;
  int w = 0, h = 0;
  glm::ivec4 viewport{0};  // where a draw into it lands (the camera's rectangle for the camera target)
  int width() const override { return w; }
  int height() const override { return h; }
};

struct UiVertex {
  glm::vec2 pos, uv;
  glm::vec4 color;
};

struct ColorVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

class GLBackend final : public RenderBackend {
 public:
  ~GLBackend() override;
  bool Init(const WindowOptions& options, std::string& error);

  std::string name() const override { return _name; }
  bool gpu() const override { return true; }
  void Render(const RenderSystem::Frame& frame) override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void Resize(int width, int height) override;
  void SetFullScreen(bool fullscreen) override;
  void SetVSync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }
  void* nativeWindow() const override { return _window; }
  void ProcessEvent(const void* sdlEvent) override;
  void ApplyCursor(const std::shared_ptr<const Texture>& texture, glm::vec2 hotspot) override;
  void Blit(RenderTexture* source, RenderTexture* destination, const Material* material) override;
  bool SupportsShader(const std::string& fragmentSource) override { return EffectProgram(fragmentSource) != nullptr; }

 private:
  void EnsureTargets(int width, int height);
  void DestroyTargets();
  void MakeTarget(GLRenderTexture& target, int width, int height);
  GpuMesh& Upload(const Mesh& mesh);
  GLuint TextureId(const Texture* texture);
  Program* EffectProgram(const std::string& fragmentBody);
  void CollectGarbage();

  void ShadowPass(const RenderSystem::Frame& frame);
  void DrawCamera(const RenderSystem::Frame& frame, Camera* camera);
  void DrawBackground(Camera* camera, const glm::vec4& pixelRect);
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, bool receiveShadows);
  void DrawColorGeometry(const std::vector<ColorVertex>& vertices, int shape, const Texture* texture);
  void AppendLine(const LineRenderer& line, const glm::vec3& eye, bool ortho, const glm::vec3& viewDir,
                  std::vector<ColorVertex>& out);
  void AppendParticles(const ParticleSystem& ps, const glm::vec3& camRight, const glm::vec3& camUp,
                       std::vector<ColorVertex>& out);
  void RunImageEffects(Camera* camera, const std::vector<ImageEffect*>& effects, const glm::ivec4& viewport);

  void DrawUiLayers(const RenderSystem::Frame& frame);
  void DrawCanvas(const UiDrawList::Canvas& canvas);
  void DrawImmediateMode(const RenderSystem::Frame& frame);
  void UiQuadVertices(const glm::vec2 corners[4], const glm::vec4& uv, const glm::vec4& color);
  void UiText(const engine::UiText& text);
  void UiSetTexture(GLuint texture, bool alphaTexture);
  void UiFlush();
  void UiScissor(const std::vector<glm::vec4>& clips);
  GlyphAtlas& Atlas(const std::shared_ptr<Font>& font, int rasterSize);
  const GlyphAtlas::Glyph* AtlasGlyph(GlyphAtlas& atlas, const Font& font, uint32_t codepoint, int rasterSize);

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  bool _visible = false;
  bool _imgui = false;
  ImGuiContext* _imguiContext = nullptr;
  std::string _name;
  int _samples = 0;
  int _width = 0, _height = 0;
  uint64_t _frame = 0;

  GLuint _msFbo = 0, _msColor = 0, _msDepth = 0;
  GLRenderTexture _resolved;   // single-sample copy: read back, shown, source of effects
  GLRenderTexture _effectA, _effectB;
  GLRenderTexture _cameraTarget;  // wraps _msFbo for the last effect of a chain
  GLuint _shadowFbo = 0, _shadowMap = 0;
  int _shadowSize = 0;
  bool _shadowReady = false;
  glm::mat4 _lightViewProj{1.0f};

  Program _lit, _depth, _color, _ui, _blit;
  std::map<std::string, Program> _effects;  // by fragment source; id 0 = failed to compile
  GLuint _emptyVao = 0;
  GLuint _dynVao = 0, _dynVbo = 0;     // lines and particles
  GLuint _uiVao = 0, _uiVbo = 0;
  GLuint _whiteTexture = 0;

  std::unordered_map<const Mesh*, GpuMesh> _meshes;
  std::unordered_map<const Texture*, GpuTexture> _textures;
  std::map<std::pair<const Font*, int>, GlyphAtlas> _atlases;

  // Per frame: light and camera.
  glm::mat4 _viewProj{1.0f};
  glm::vec3 _lightDir{0, -1, 0};
  glm::vec3 _lightColor{1.0f};
  glm::vec3 _ambient{0.5f};
  bool _shadowsOn = false;
  float _shadowStrength = 0.35f;

  // UI batching state.
  std::vector<UiVertex> _uiVertices;
  GLuint _uiTexture = 0;
  bool _uiAlphaTexture = false;
  SDL_Cursor* _cursor = nullptr;
};

bool GLBackend::Init(const WindowOptions& options, std::string& error) {
  bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!options.visible && !haveDisplay && !(forced && *forced)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen && options.visible) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, options.width), std::max(1, options.height), flags);
  if (!_window) {
    error = std::string("SDL window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  _context = SDL_GL_CreateContext(_window);
  if (!_context) {
    error = std::string("OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(_window, _context);
  const char* missing = nullptr;
  if (!gl::Load(&missing)) {
    error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
    return false;
  }
  _visible = options.visible;
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  GLint maxSamples = 0;
  gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  _samples = std::clamp(options.msaaSamples, 0, int(maxSamples));
  _name = std::string("OpenGL ") + reinterpret_cast<const char*>(gl::GetString(GL_VERSION)) + " (" +
          reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)) + ", " + SDL_GetCurrentVideoDriver() + ")";

  struct {
    Program* program;
    const char* vs;
    std::string fs;
  } programs[] = {
      {&_lit, gl::kLitVertex, gl::kLitFragment},
      {&_depth, gl::kDepthVertex, gl::kDepthFragment},
      {&_color, gl::kColorVertex, gl::kColorFragment},
      {&_ui, gl::kUiVertex, gl::kUiFragment},
      {&_blit, gl::kBlitVertex, std::string(gl::kEffectPrelude) + gl::kBlitFragmentBody},
  };
  for (auto& p : programs) {
    p.program->id = Link(p.vs, p.fs, error);
    if (!p.program->id) {
      error = "built-in shader: " + error;
      return false;
    }
  }

  gl::GenVertexArrays(1, &_emptyVao);
  gl::GenVertexArrays(1, &_dynVao);
  gl::GenBuffers(1, &_dynVbo);
  gl::BindVertexArray(_dynVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _dynVbo);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, pos));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, uv));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, color));
  gl::GenVertexArrays(1, &_uiVao);
  gl::GenBuffers(1, &_uiVbo);
  gl::BindVertexArray(_uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, pos));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
  gl::BindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  gl::GenTextures(1, &_whiteTexture);
  gl::BindTexture(GL_TEXTURE_2D, _whiteTexture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Immediate-mode pass.
  IMGUI_CHECKVERSION();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  _imguiContext = ImGui::CreateContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (SDL_RWops* probe = SDL_RWFromFile(fontFile, "rb")) {
    SDL_RWclose(probe);
    io.Fonts->AddFontFromFileTTF(fontFile, 18.0f);
  }
  ImGui::StyleColorsDark();
  _imgui = ImGui_ImplSDL2_InitForOpenGL(_window, _context) && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!_imgui) Log::Warning("RenderSystem: immediate-mode pass unavailable");
  if (previous) ImGui::SetCurrentContext(previous);

  Resize(options.width, options.height);
  return true;
}

GLBackend::~GLBackend() {
  if (_context) {
    SDL_GL_MakeCurrent(_window, _context);
    if (_imguiContext) {
      ImGui::SetCurrentContext(_imguiContext);
      if (_imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
      }
      ImGui::DestroyContext(_imguiContext);
    }
    DestroyTargets();
    for (auto& [_, m] : _meshes) {
      gl::DeleteVertexArrays(1, &m.vao);
      gl::DeleteBuffers(1, &m.vbo);
      gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [_, t] : _textures) gl::DeleteTextures(1, &t.id);
    for (auto& [_, a] : _atlases) gl::DeleteTextures(1, &a.texture);
    for (auto& [_, p] : _effects)
      if (p.id) gl::DeleteProgram(p.id);
    for (Program* p : {&_lit, &_depth, &_color, &_ui, &_blit})
      if (p->id) gl::DeleteProgram(p->id);
    gl::DeleteVertexArrays(1, &_emptyVao);
    gl::DeleteVertexArrays(1, &_dynVao);
    gl::DeleteBuffers(1, &_dynVbo);
    gl::DeleteVertexArrays(1, &_uiVao);
    gl::DeleteBuffers(1, &_uiVbo);
    gl::DeleteTextures(1, &_whiteTexture);
    if (_shadowFbo) gl::DeleteFramebuffers(1, &_shadowFbo);
    if (_shadowMap) gl::DeleteTextures(1, &_shadowMap);
    SDL_GL_DeleteContext(_context);
  }
  if (_cursor) SDL_FreeCursor(_cursor);
  if (_window) {
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// --- targets

void GLBackend::MakeTarget(GLRenderTexture& target, int width, int height) {
  target.w = width;
  target.h = height;
  target.viewport = {0, 0, width, height};
  gl::GenTextures(1, &target.texture);
  gl::BindTexture(GL_TEXTURE_2D, target.texture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::GenFramebuffers(1, &target.fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
}

void GLBackend::DestroyTargets() {
  for (GLRenderTexture* t : {&_resolved, &_effectA, &_effectB}) {
    if (t->fbo) gl::DeleteFramebuffers(1, &t->fbo);
    if (t->texture) gl::DeleteTextures(1, &t->texture);
    t->fbo = t->texture = 0;
  }
  if (_msFbo) gl::DeleteFramebuffers(1, &_msFbo);
  if (_msColor) gl::DeleteRenderbuffers(1, &_msColor);
  if (_msDepth) gl::DeleteRenderbuffers(1, &_msDepth);
  _msFbo = _msColor = _msDepth = 0;
}

void GLBackend::EnsureTargets(int width, int height) {
  if (width == _width && height == _height && _msFbo) return;
  DestroyTargets();
  _width = width;
  _height = height;
  gl::GenRenderbuffers(1, &_msColor);
  gl::BindRenderbuffer(GL_RENDERBUFFER, _msColor);
  gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
  gl::GenRenderbuffers(1, &_msDepth);
  gl::BindRenderbuffer(GL_RENDERBUFFER, _msDepth);
  gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, width, height);
  gl::GenFramebuffers(1, &_msFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msColor);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msDepth);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("RenderSystem: the scene target is incomplete");
  MakeTarget(_resolved, width, height);
  MakeTarget(_effectA, width, height);
  MakeTarget(_effectB, width, height);
  _cameraTarget.fbo = _msFbo;
  _cameraTarget.w = width;
  _cameraTarget.h = height;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLBackend::Resize(int width, int height) {
  SDL_GL_MakeCurrent(_window, _context);
  if (!_visible) SDL_SetWindowSize(_window, width, height);
  EnsureTargets(std::max(1, width), std::max(1, height));
}

void GLBackend::SetFullScreen(bool fullscreen) {
  if (_visible) SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GLBackend::ProcessEvent(const void* sdlEvent) {
  if (!_imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
  ImGui::SetCurrentContext(previous);
}

void GLBackend::ApplyCursor(const std::shared_ptr<const Texture>& texture, glm::vec2 hotspot) {
  if (!_visible) return;
  if (_cursor) {
    SDL_FreeCursor(_cursor);
    _cursor = nullptr;
  }
  if (!texture || texture->width() <= 0) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    return;
  }
  int w = texture->width(), h = texture->height();
  std::vector<uint8_t> topDown(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(&topDown[size_t(y) * w * 4], &texture->pixels()[size_t(h - 1 - y) * w * 4], size_t(w) * 4);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(topDown.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  _cursor = SDL_CreateColorCursor(surface, int(hotspot.x), int(hotspot.y));
  SDL_FreeSurface(surface);
  if (_cursor) SDL_SetCursor(_cursor);
}

// --- resources

GpuMesh& GLBackend::Upload(const Mesh& mesh) {
  GpuMesh& g = _meshes[&mesh];
  g.lastUsed = _frame;
  if (g.vao && g.life == mesh.Life() && g.version == mesh.version()) return g;
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  g.life = mesh.Life();
  g.version = mesh.version();
  size_t n = mesh.vertices.size();
  std::vector<float> data;
  data.reserve(n * 12);
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 p = mesh.vertices[i];
    glm::vec3 nr = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 t = i < mesh.uv.size() ? mesh.uv[i] : glm::vec2(0.0f);
    glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
    data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, t.x, t.y, c.r, c.g, c.b, c.a});
  }
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  for (uint32_t i : mesh.indices)
    if (i < n) indices.push_back(i);
  indices.resize(indices.size() / 3 * 3);
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_DYNAMIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_DYNAMIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
  gl::BindVertexArray(0);
  g.count = GLsizei(indices.size());
  return g;
}

GLuint GLBackend::TextureId(const Texture* texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return _whiteTexture;
  GpuTexture& g = _textures[texture];
  g.lastUsed = _frame;
  if (g.id && g.life == texture->Life() && g.version == texture->version()) return g.id;
  if (!g.id) gl::GenTextures(1, &g.id);
  g.life = texture->Life();
  g.version = texture->version();
  gl::BindTexture(GL_TEXTURE_2D, g.id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels().data());
  bool point = texture->filterMode == FilterMode::Point;
  gl::GenerateMipmap(GL_TEXTURE_2D);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return g.id;
}

// GPU copies of meshes and textures that were not drawn for a while (their objects may be gone).
void GLBackend::CollectGarbage() {
  if (_frame % 120 != 0) return;
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (!it->second.life->alive || _frame - it->second.lastUsed > 600) {
      gl::DeleteVertexArrays(1, &it->second.vao);
      gl::DeleteBuffers(1, &it->second.vbo);
      gl::DeleteBuffers(1, &it->second.ibo);
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (!it->second.life->alive || _frame - it->second.lastUsed > 600) {
      gl::DeleteTextures(1, &it->second.id);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _atlases.begin(); it != _atlases.end();) {
    if (it->second.font.expired()) {
      gl::DeleteTextures(1, &it->second.texture);
      it = _atlases.erase(it);
    } else {
      ++it;
    }
  }
}

Program* GLBackend::EffectProgram(const std::string& fragmentBody) {
  auto it = _effects.find(fragmentBody);
  if (it == _effects.end()) {
    std::string error;
    Program p;
    p.id = Link(gl::kBlitVertex, std::string(gl::kEffectPrelude) + fragmentBody, error);
    if (!p.id) Log::Error("RenderSystem: image effect shader does not compile: " + error);
    it = _effects.emplace(fragmentBody, std::move(p)).first;
  }
  return it->second.id ? &it->second : nullptr;
}

// --- frame

void GLBackend::Render(const RenderSystem::Frame& frame) {
  ++_frame;
  SDL_GL_MakeCurrent(_window, _context);
  EnsureTargets(frame.width, frame.height);
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_CULL_FACE);

  _ambient = glm::vec3(frame.settings.ambientLight);
  _lightDir = glm::vec3(0.3f, -1.0f, 0.4f);
  _lightColor = glm::vec3(0.0f);
  _shadowsOn = false;
  if (frame.light) {
    _lightDir = glm::normalize(frame.light->direction());
    _lightColor = glm::vec3(frame.light->color) * frame.light->intensity;
    _shadowStrength = std::clamp(frame.light->shadowStrength, 0.0f, 1.0f);
    // Shadows from "Medium" up.
    if (frame.light->shadows != LightShadows::None && frame.qualityLevel >= 2) ShadowPass(frame);
  } else {
    _lightDir = glm::normalize(_lightDir);
  }

  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Viewport(0, 0, _width, _height);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(0.08f, 0.08f, 0.1f, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* camera : frame.cameras) DrawCamera(frame, camera);

  DrawUiLayers(frame);

  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolved.fbo);
  gl::BlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

  if (_visible) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _resolved.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, dw, dh);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::BlitFramebuffer(0, 0, _width, _height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(_window);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  CollectGarbage();
}

bool GLBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  SDL_GL_MakeCurrent(_window, _context);
  if (!_resolved.fbo) return false;
  width = _width;
  height = _height;
  rgba.resize(size_t(width) * height * 4);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _resolved.fbo);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

// --- 3D

void GLBackend::ShadowPass(const RenderSystem::Frame& frame) {
  // Fit the light's box around every shadow caster (capped by the shadow distance).
  bool any = false;
  Bounds casters;
  for (Renderer* r : frame.renderers) {
    if (!r->castShadows || (!dynamic_cast<MeshRenderer*>(r) && !dynamic_cast<SkinnedMeshRenderer*>(r))) continue;
    Bounds b = r->bounds();
    if (!any) casters = b;
    else casters.Encapsulate(b);
    any = true;
  }
  if (!any) return;
  casters.extents = glm::min(casters.extents, glm::vec3(frame.settings.shadowDistance));
  float radius = std::max(0.5f, glm::length(casters.extents));
  int size = std::clamp(frame.qualityLevel >= 3 ? frame.settings.shadowMapSize : frame.settings.shadowMapSize / 2, 256, 4096);
  if (!_shadowFbo || _shadowSize != size) {
    if (_shadowFbo) gl::DeleteFramebuffers(1, &_shadowFbo);
    if (_shadowMap) gl::DeleteTextures(1, &_shadowMap);
    _shadowSize = size;
    gl::GenTextures(1, &_shadowMap);
    gl::BindTexture(GL_TEXTURE_2D, _shadowMap);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &_shadowFbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowMap, 0);
    gl::DrawBuffer(GL_NONE);
    gl::ReadBuffer(GL_NONE);
  }
  glm::vec3 up = std::abs(_lightDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(casters.center - _lightDir * radius * 2.0f, casters.center, up);
  glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
  _lightViewProj = projection * view;

  gl::BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  gl::Viewport(0, 0, size, size);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.0f);
  gl::UseProgram(_depth.id);
  gl::UniformMatrix4fv(_depth["uViewProj"], 1, GL_FALSE, glm::value_ptr(_lightViewProj));
  glm::mat4 identity(1.0f);
  for (Renderer* r : frame.renderers) {
    if (!r->castShadows || r->DrawMaterial().transparent()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      auto mesh = mr->sharedMesh();
      if (!mesh) continue;
      GpuMesh& g = Upload(*mesh);
      gl::UniformMatrix4fv(_depth["uModel"], 1, GL_FALSE, glm::value_ptr(mr->node()->localToWorldMatrix()));
      gl::BindVertexArray(g.vao);
      gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      const Mesh& world = sr->SkinnedWorldMesh();
      GpuMesh& g = Upload(world);
      gl::UniformMatrix4fv(_depth["uModel"], 1, GL_FALSE, glm::value_ptr(identity));
      gl::BindVertexArray(g.vao);
      gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::BindVertexArray(0);
  _shadowsOn = true;
}

void GLBackend::DrawBackground(Camera* camera, const glm::vec4& r) {
  glm::vec4 bottom = camera->backgroundColor;
  glm::vec4 top = camera->backgroundTopColor.a > 0 ? camera->backgroundTopColor : bottom;
  bottom.a = top.a = 1.0f;
  UiVertex v[6] = {{{r.x, r.y}, {0, 0}, bottom},         {{r.x, r.y + r.w}, {0, 1}, top},
                   {{r.x + r.z, r.y + r.w}, {1, 1}, top}, {{r.x, r.y}, {0, 0}, bottom},
                   {{r.x + r.z, r.y + r.w}, {1, 1}, top}, {{r.x + r.z, r.y}, {1, 0}, bottom}};
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::UseProgram(_ui.id);
  gl::Uniform2f(_ui["uScreen"], float(_width), float(_height));
  gl::Uniform1i(_ui["uAlphaTex"], 0);
  gl::Uniform1i(_ui["uTex"], 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, _whiteTexture);
  gl::BindVertexArray(_uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, 6);
}

void GLBackend::DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, bool receiveShadows) {
  GpuMesh& g = Upload(mesh);
  if (g.count == 0) return;
  // Meshes wind their outside faces counter-clockwise; the view's z flip (and a mirroring scale) turns
  // that around on screen.
  bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::FrontFace(mirrored ? GL_CCW : GL_CW);
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(_lit["uModel"], 1, GL_FALSE, glm::value_ptr(model));
  gl::UniformMatrix3fv(_lit["uNormalMat"], 1, GL_FALSE, glm::value_ptr(normalMatrix));
  gl::Uniform4fv(_lit["uColor"], 1, glm::value_ptr(material.finalColor()));
  gl::Uniform4f(_lit["uUvST"], material.textureScale.x, material.textureScale.y, material.textureOffset.x,
                material.textureOffset.y);
  bool unlit = material.shader == "Unlit";
  gl::Uniform1f(_lit["uEmission"], unlit ? 1.0f : std::clamp(material.emission, 0.0f, 1.0f));
  gl::Uniform1i(_lit["uShadowOn"], _shadowsOn && receiveShadows && !unlit ? 1 : 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, TextureId(material.texture.get()));
  gl::BindVertexArray(g.vao);
  gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
}

void GLBackend::DrawColorGeometry(const std::vector<ColorVertex>& vertices, int shape, const Texture* texture) {
  if (vertices.empty()) return;
  gl::Disable(GL_CULL_FACE);
  gl::UseProgram(_color.id);
  gl::UniformMatrix4fv(_color["uViewProj"], 1, GL_FALSE, glm::value_ptr(_viewProj));
  gl::Uniform1i(_color["uShape"], shape);
  gl::Uniform1i(_color["uTex"], 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, TextureId(texture));
  gl::BindVertexArray(_dynVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _dynVbo);
  gl::BufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ColorVertex), vertices.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
}

void GLBackend::AppendLine(const LineRenderer& line, const glm::vec3& eye, bool ortho, const glm::vec3& viewDir,
                           std::vector<ColorVertex>& out) {
  auto points = line.WorldPositions();
  if (line.loop && points.size() > 2) points.push_back(points.front());
  if (points.size() < 2) return;
  glm::vec4 tint = line.material ? line.material->finalColor() : glm::vec4(1.0f);
  // Cumulative length for the width and colour gradients.
  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
  float total = std::max(1e-6f, along.back());
  auto sideAt = [&](size_t i) {
    glm::vec3 tangent = i + 1 < points.size() ? points[i + 1] - points[i] : points[i] - points[i - 1];
    if (i > 0 && i + 1 < points.size()) tangent = points[i + 1] - points[i - 1];
    glm::vec3 toEye = ortho ? -viewDir : eye - points[i];
    glm::vec3 side = glm::cross(tangent, toEye);
    float len = glm::length(side);
    return len > 1e-6f ? side / len : glm::vec3(0, 1, 0);
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    float t0 = along[i] / total, t1 = along[i + 1] / total;
    float w0 = glm::mix(line.startWidth, line.endWidth, t0) * 0.5f, w1 = glm::mix(line.startWidth, line.endWidth, t1) * 0.5f;
    glm::vec4 c0 = glm::mix(line.startColor, line.endColor, t0) * tint, c1 = glm::mix(line.startColor, line.endColor, t1) * tint;
    glm::vec3 s0 = sideAt(i) * w0, s1 = sideAt(i + 1) * w1;
    ColorVertex a{points[i] - s0, {t0, 0}, c0}, b{points[i] + s0, {t0, 1}, c0};
    ColorVertex c{points[i + 1] + s1, {t1, 1}, c1}, d{points[i + 1] - s1, {t1, 0}, c1};
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

void GLBackend::AppendParticles(const ParticleSystem& ps, const glm::vec3& right, const glm::vec3& up,
                                std::vector<ColorVertex>& out) {
  for (const auto& p : ps.particles()) {
    float h = ps.SizeOf(p) * 0.5f;
    glm::vec4 c = ps.ColorOf(p);
    glm::vec3 r = right * h, u = up * h;
    ColorVertex a{p.position - r - u, {0, 0}, c}, b{p.position - r + u, {0, 1}, c};
    ColorVertex cc{p.position + r + u, {1, 1}, c}, d{p.position + r - u, {1, 0}, c};
    out.insert(out.end(), {a, b, cc, a, cc, d});
  }
}

void GLBackend::DrawCamera(const RenderSystem::Frame& frame, Camera* camera) {
  glm::vec4 rect = camera->pixelRect();
  glm::ivec4 viewport(int(std::round(rect.x)), int(std::round(rect.y)), std::max(1, int(std::round(rect.z))),
                      std::max(1, int(std::round(rect.w))));
  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Viewport(viewport.x, viewport.y, viewport.z, viewport.w);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(viewport.x, viewport.y, viewport.z, viewport.w);
  gl::DepthMask(GL_TRUE);
  switch (camera->clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      DrawBackground(camera, glm::vec4(viewport));
      break;
    case CameraClearFlags::Depth:
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  gl::Viewport(viewport.x, viewport.y, viewport.z, viewport.w);
  _viewProj = camera->viewProjection();
  glm::vec3 eye = camera->node()->position();
  glm::vec3 forward = camera->node()->forward();

  std::vector<Renderer*> transparent;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_BLEND);
  gl::UseProgram(_lit.id);
  gl::UniformMatrix4fv(_lit["uViewProj"], 1, GL_FALSE, glm::value_ptr(_viewProj));
  gl::UniformMatrix4fv(_lit["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(_lightViewProj));
  gl::Uniform3f(_lit["uLightDir"], _lightDir.x, _lightDir.y, _lightDir.z);
  gl::Uniform3f(_lit["uLightColor"], _lightColor.x, _lightColor.y, _lightColor.z);
  gl::Uniform3f(_lit["uAmbient"], _ambient.x, _ambient.y, _ambient.z);
  gl::Uniform1f(_lit["uShadowStrength"], _shadowStrength);
  gl::Uniform2f(_lit["uShadowTexel"], 1.0f / std::max(1, _shadowSize), 1.0f / std::max(1, _shadowSize));
  gl::Uniform1i(_lit["uTex"], 0);
  gl::Uniform1i(_lit["uShadowMap"], 1);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, _shadowMap ? _shadowMap : 0);
  glm::mat4 identity(1.0f);
  for (Renderer* r : frame.renderers) {
    if (!(camera->cullingMask & (1 << r->node()->layer()))) continue;
    bool isMesh = dynamic_cast<MeshRenderer*>(r) || dynamic_cast<SkinnedMeshRenderer*>(r);
    if (!isMesh || r->DrawMaterial().transparent()) {
      transparent.push_back(r);
      continue;
    }
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      if (auto mesh = mr->sharedMesh()) DrawMesh(*mesh, mr->node()->localToWorldMatrix(), mr->DrawMaterial(), mr->receiveShadows);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      DrawMesh(sr->SkinnedWorldMesh(), identity, sr->DrawMaterial(), sr->receiveShadows);
    }
  }

  // Blended objects back to front (then by sorting order).
  std::vector<std::pair<float, Renderer*>> sorted;
  for (Renderer* r : transparent) sorted.push_back({glm::dot(r->bounds().center - eye, forward), r});
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) {
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;
  });
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  glm::vec3 camRight = camera->node()->right(), camUp = camera->node()->up();
  std::vector<ColorVertex> scratch;
  for (auto& [_, r] : sorted) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      gl::UseProgram(_lit.id);
      if (auto mesh = mr->sharedMesh()) DrawMesh(*mesh, mr->node()->localToWorldMatrix(), mr->DrawMaterial(), mr->receiveShadows);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      gl::UseProgram(_lit.id);
      DrawMesh(sr->SkinnedWorldMesh(), identity, sr->DrawMaterial(), sr->receiveShadows);
    } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      scratch.clear();
      AppendLine(*line, eye, camera->orthographic, forward, scratch);
      DrawColorGeometry(scratch, 0, line->DrawMaterial().texture.get());
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      scratch.clear();
      AppendParticles(*ps, camRight, camUp, scratch);
      DrawColorGeometry(scratch, 1, nullptr);
    }
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::BindVertexArray(0);

  std::vector<ImageEffect*> effects;
  for (Component* c : camera->node()->components())
    if (auto* e = dynamic_cast<ImageEffect*>(c); e && e->ImageEffectActive()) effects.push_back(e);
  if (!effects.empty()) RunImageEffects(camera, effects, viewport);
  gl::Disable(GL_SCISSOR_TEST);
}

void GLBackend::RunImageEffects(Camera* camera, const std::vector<ImageEffect*>& effects, const glm::ivec4& viewport) {
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_DEPTH_TEST);
  // The camera's picture, resolved: the first source.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, _effectA.fbo);
  gl::BlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  _cameraTarget.viewport = viewport;
  GLRenderTexture* source = &_effectA;
  GLRenderTexture* spare = &_effectB;
  for (size_t i = 0; i < effects.size(); ++i) {
    bool last = i + 1 == effects.size();
    GLRenderTexture* destination = last ? &_cameraTarget : spare;
    try {
      effects[i]->OnRenderImage(source, destination);
    } catch (const std::exception& e) {
      Log::Error(std::string("RenderSystem: image effect failed: ") + e.what());
      Blit(source, destination, nullptr);
    }
    if (!last) std::swap(source, spare);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Enable(GL_DEPTH_TEST);
}

void GLBackend::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  auto* src = dynamic_cast<GLRenderTexture*>(source);
  auto* dst = dynamic_cast<GLRenderTexture*>(destination);
  if (!src || !dst || src == dst) return;
  Program* program = &_blit;
  if (material && material->customShader && !material->customShader->builtin())
    if (Program* custom = EffectProgram(material->customShader->FragmentSource())) program = custom;
  gl::BindFramebuffer(GL_FRAMEBUFFER, dst->fbo);
  gl::Viewport(dst->viewport.x, dst->viewport.y, dst->viewport.z, dst->viewport.w);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_SCISSOR_TEST);
  gl::UseProgram(program->id);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, src->texture);
  gl::Uniform1i((*program)["_MainTex"], 0);
  if (material) {
    for (auto& [name, value] : material->floats) gl::Uniform1f((*program)[name], value);
    for (auto& [name, value] : material->vectors) gl::Uniform4fv((*program)[name], 1, glm::value_ptr(value));
    gl::Uniform4fv((*program)["_Color"], 1, glm::value_ptr(material->color));
  }
  gl::BindVertexArray(_emptyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
}

// --- UI

void GLBackend::DrawUiLayers(const RenderSystem::Frame& frame) {
  struct Layer {
    int order;
    int kind;  // 0 canvas, 1 overlay, 2 immediate mode
    size_t index;
  };
  std::vector<Layer> layers;
  const auto& canvases = frame.ui->canvases();
  for (size_t i = 0; i < canvases.size(); ++i) layers.push_back({canvases[i].sortingOrder, 0, i});
  for (size_t i = 0; i < frame.overlays.size(); ++i) layers.push_back({frame.overlays[i].sortingOrder, 1, i});
  layers.push_back({RenderSystem::IMMEDIATE_MODE_SORTING_ORDER, 2, 0});
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });

  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Viewport(0, 0, _width, _height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  _uiTexture = 0;
  _uiVertices.clear();
  for (const Layer& layer : layers) {
    if (layer.kind == 2) {
      DrawImmediateMode(frame);
      continue;
    }
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(_ui.id);
    gl::Uniform2f(_ui["uScreen"], float(_width), float(_height));
    gl::Uniform1i(_ui["uTex"], 0);
    gl::BindVertexArray(_uiVao);
    if (layer.kind == 0) {
      DrawCanvas(canvases[layer.index]);
    } else {
      glm::vec2 corners[4] = {{0, 0}, {0, float(_height)}, {float(_width), float(_height)}, {float(_width), 0}};
      UiSetTexture(_whiteTexture, false);
      UiQuadVertices(corners, {0, 0, 1, 1}, frame.overlays[layer.index].color);
      UiFlush();
    }
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
}

void GLBackend::UiSetTexture(GLuint texture, bool alphaTexture) {
  if (texture == _uiTexture && alphaTexture == _uiAlphaTexture) return;
  UiFlush();
  _uiTexture = texture;
  _uiAlphaTexture = alphaTexture;
}

void GLBackend::UiFlush() {
  if (_uiVertices.empty()) return;
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, _uiTexture ? _uiTexture : _whiteTexture);
  gl::Uniform1i(_ui["uAlphaTex"], _uiAlphaTexture ? 1 : 0);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, _uiVertices.size() * sizeof(UiVertex), _uiVertices.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(_uiVertices.size()));
  _uiVertices.clear();
}

void GLBackend::UiQuadVertices(const glm::vec2 c[4], const glm::vec4& uv, const glm::vec4& color) {
  glm::vec2 t0(uv.x, uv.y), t1(uv.x, uv.y + uv.w), t2(uv.x + uv.z, uv.y + uv.w), t3(uv.x + uv.z, uv.y);
  UiVertex a{c[0], t0, color}, b{c[1], t1, color}, cc{c[2], t2, color}, d{c[3], t3, color};
  _uiVertices.insert(_uiVertices.end(), {a, b, cc, a, cc, d});
}

void GLBackend::UiScissor(const std::vector<glm::vec4>& clips) {
  UiFlush();
  if (clips.empty()) {
    gl::Disable(GL_SCISSOR_TEST);
    return;
  }
  glm::vec2 mn(clips[0].x, clips[0].y), mx = mn + glm::vec2(clips[0].z, clips[0].w);
  for (auto& c : clips) {
    mn = glm::max(mn, glm::vec2(c.x, c.y));
    mx = glm::min(mx, glm::vec2(c.x + c.z, c.y + c.w));
  }
  glm::vec2 size = glm::max(mx - mn, glm::vec2(0.0f));
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(int(std::floor(mn.x)), int(std::floor(mn.y)), int(std::ceil(size.x)), int(std::ceil(size.y)));
}

void GLBackend::DrawCanvas(const UiDrawList::Canvas& canvas) {
  std::vector<glm::vec4> clips;
  for (const auto& item : canvas.items) {
    switch (item.kind) {
      case UiDrawList::Item::Kind::Quad:
        if (item.quad.color.a <= 0.0f) break;
        UiSetTexture(TextureId(item.quad.texture.get()), false);
        UiQuadVertices(item.quad.corners, item.quad.uvRect, item.quad.color);
        break;
      case UiDrawList::Item::Kind::Text:
        UiText(item.text);
        break;
      case UiDrawList::Item::Kind::PushClip:
        clips.push_back(item.clip);
        UiScissor(clips);
        break;
      case UiDrawList::Item::Kind::PopClip:
        if (!clips.empty()) clips.pop_back();
        UiScissor(clips);
        break;
    }
  }
  UiFlush();
  gl::Disable(GL_SCISSOR_TEST);
}

GlyphAtlas& GLBackend::Atlas(const std::shared_ptr<Font>& font, int rasterSize) {
  auto key = std::make_pair(static_cast<const Font*>(font.get()), rasterSize);
  auto it = _atlases.find(key);
  if (it != _atlases.end() && it->second.font.expired()) {
    gl::DeleteTextures(1, &it->second.texture);
    _atlases.erase(it);
    it = _atlases.end();
  }
  if (it == _atlases.end()) {
    GlyphAtlas atlas;
    atlas.font = font;
    gl::GenTextures(1, &atlas.texture);
    gl::BindTexture(GL_TEXTURE_2D, atlas.texture);
    std::vector<uint8_t> zero(size_t(GlyphAtlas::SIZE) * GlyphAtlas::SIZE, 0);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::SIZE, GlyphAtlas::SIZE, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    it = _atlases.emplace(key, std::move(atlas)).first;
  }
  return it->second;
}

const GlyphAtlas::Glyph* GLBackend::AtlasGlyph(GlyphAtlas& atlas, const Font& font, uint32_t codepoint, int rasterSize) {
  auto it = atlas.glyphs.find(codepoint);
  if (it != atlas.glyphs.end()) return &it->second;
  Font::GlyphBitmap bitmap = font.Rasterize(codepoint, float(rasterSize));
  GlyphAtlas::Glyph glyph;
  glyph.size = {float(bitmap.width), float(bitmap.height)};
  glyph.offset = bitmap.offset;
  if (bitmap.width > 0 && bitmap.height > 0) {
    if (atlas.x + bitmap.width + 1 > GlyphAtlas::SIZE) {
      atlas.x = 1;
      atlas.y += atlas.rowHeight + 1;
      atlas.rowHeight = 0;
    }
    if (atlas.y + bitmap.height + 1 > GlyphAtlas::SIZE || bitmap.width + 2 > GlyphAtlas::SIZE) {
      // Full: start over (glyphs of this frame already batched keep their pixels until redrawn).
      UiFlush();
      atlas.glyphs.clear();
      atlas.x = atlas.y = 1;
      atlas.rowHeight = 0;
      if (bitmap.height + 2 > GlyphAtlas::SIZE) return nullptr;
    }
    // Bitmap rows go top to bottom; store them flipped so that v grows upward like the screen.
    std::vector<uint8_t> flipped(bitmap.alpha.size());
    for (int y = 0; y < bitmap.height; ++y)
      std::memcpy(&flipped[size_t(y) * bitmap.width], &bitmap.alpha[size_t(bitmap.height - 1 - y) * bitmap.width],
                  size_t(bitmap.width));
    gl::BindTexture(GL_TEXTURE_2D, atlas.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, atlas.x, atlas.y, bitmap.width, bitmap.height, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
    const float s = 1.0f / GlyphAtlas::SIZE;
    glyph.uv = {atlas.x * s, atlas.y * s, (atlas.x + bitmap.width) * s, (atlas.y + bitmap.height) * s};
    atlas.x += bitmap.width + 1;
    atlas.rowHeight = std::max(atlas.rowHeight, bitmap.height);
    gl::BindTexture(GL_TEXTURE_2D, _uiTexture ? _uiTexture : _whiteTexture);
  }
  return &atlas.glyphs.emplace(codepoint, glyph).first->second;
}

void GLBackend::UiText(const engine::UiText& text) {
  std::shared_ptr<Font> font = text.font ? text.font : Font::Default();
  if (!font || text.text.empty() || text.color.a <= 0.0f) return;
  // Rasterise at the size the text has on screen so that scaled labels stay sharp.
  float scale = std::sqrt(std::abs(glm::determinant(glm::mat2(text.toScreen))));
  int rasterSize = std::clamp(int(std::round(text.pixelSize * scale)), 4, 256);
  float toLocal = text.pixelSize / float(rasterSize);
  GlyphAtlas& atlas = Atlas(font, rasterSize);
  UiSetTexture(atlas.texture, true);
  for (const auto& placed : font->Layout(text)) {
    const GlyphAtlas::Glyph* g = AtlasGlyph(atlas, *font, placed.codepoint, rasterSize);
    if (!g || g->size.x <= 0) continue;
    UiSetTexture(atlas.texture, true);
    glm::vec2 p0 = placed.pen + g->offset * toLocal;
    glm::vec2 p1 = p0 + g->size * toLocal;
    glm::vec2 local[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    glm::vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(text.toScreen * glm::vec3(local[i], 1.0f));
    UiQuadVertices(corners, {g->uv.x, g->uv.y, g->uv.z - g->uv.x, g->uv.w - g->uv.y}, text.color);
  }
}

void GLBackend::DrawImmediateMode(const RenderSystem::Frame& frame) {
  if (!_imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(_width), float(_height));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  ImGui::NewFrame();
  for (Behaviour* b : frame.guiBehaviours) {
    if (!b->IsAlive() || !b->isActiveAndEnabled()) continue;
    try {
      b->OnGUI();
    } catch (const std::exception& e) {
      Log::Error(std::string("OnGUI failed: ") + e.what());
    }
  }
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (data && data->CmdListsCount > 0) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }
  ImGui::SetCurrentContext(previous ? previous : _imguiContext);
  // ImGui's renderer leaves its own program bound; the next layer binds what it needs.
  _uiTexture = 0;
}

}  // namespace

std::unique_ptr<RenderBackend> MakeGLBackend(const WindowOptions& options, std::string& error) {
  auto backend = std::make_unique<GLBackend>();
  if (!backend->Init(options, error)) return nullptr;
  return backend;
}

}  // namespace engine
