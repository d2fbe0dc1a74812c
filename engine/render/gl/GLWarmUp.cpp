#include "engine/render/gl/GLWarmUp.h"

#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <malloc.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/Fnv1a.h"
#include "engine/render/gl/GLBackend.h"
#include "engine/render/gl/GLProgramCache.h"
#include "engine/render/gl/GLShaders.h"

namespace engine::gl {

namespace {

// The EGL entry points the warm-up uses, from the library opened at run time (the game links no EGL).
struct Egl {
  PFNEGLGETPROCADDRESSPROC GetProcAddress = nullptr;
  PFNEGLGETPLATFORMDISPLAYEXTPROC GetPlatformDisplay = nullptr;
  PFNEGLINITIALIZEPROC Initialize = nullptr;
  PFNEGLTERMINATEPROC Terminate = nullptr;
  PFNEGLQUERYSTRINGPROC QueryString = nullptr;
  PFNEGLBINDAPIPROC BindAPI = nullptr;
  PFNEGLCHOOSECONFIGPROC ChooseConfig = nullptr;
  PFNEGLGETCONFIGATTRIBPROC GetConfigAttrib = nullptr;
  PFNEGLCREATECONTEXTPROC CreateContext = nullptr;
  PFNEGLDESTROYCONTEXTPROC DestroyContext = nullptr;
  PFNEGLCREATEPBUFFERSURFACEPROC CreatePbufferSurface = nullptr;
  PFNEGLDESTROYSURFACEPROC DestroySurface = nullptr;
  PFNEGLMAKECURRENTPROC MakeCurrent = nullptr;
  PFNEGLRELEASETHREADPROC ReleaseThread = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
};

// One warm-up at a time owns these (Start refuses a second while one runs).
Egl egl;
std::atomic<bool> running{false};

void* EglProc(const char* name) { return reinterpret_cast<void*>(egl.GetProcAddress(name)); }

bool HasExtension(const char* list, const char* name) {
  std::string all = list ? list : "";
  std::string wanted = name;
  for (size_t at = all.find(wanted); at != std::string::npos; at = all.find(wanted, at + 1)) {
    bool starts = at == 0 || all[at - 1] == ' ';
    bool ends = at + wanted.size() == all.size() || all[at + wanted.size()] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// A pbuffer config of exactly the window's pixel format (8-bit colour, the given alpha, no depth).
EGLConfig WindowConfig(int alphaBits) {
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig configs[128];
  EGLint count = 0;
  if (!egl.ChooseConfig(egl.display, wanted, configs, 128, &count)) return nullptr;
  auto attribute = [](EGLConfig config, EGLint name) {
    EGLint value = -1;
    egl.GetConfigAttrib(egl.display, config, name, &value);
    return value;
  };
  for (EGLint i = 0; i < count; ++i)
    if (attribute(configs[i], EGL_RED_SIZE) == 8 && attribute(configs[i], EGL_GREEN_SIZE) == 8 &&
        attribute(configs[i], EGL_BLUE_SIZE) == 8 && attribute(configs[i], EGL_ALPHA_SIZE) == alphaBits &&
        attribute(configs[i], EGL_DEPTH_SIZE) == 0 && attribute(configs[i], EGL_STENCIL_SIZE) == 0 &&
        attribute(configs[i], EGL_SAMPLES) == 0)
      return configs[i];
  return nullptr;
}

// What a helper thread (or the game's, in its own context) makes of one draw state: the program (stages)
// and the objects it draws with. All of it goes, and the bindings back to none, as soon as the draw is done:
// the programs hold the driver's compiled code, which is in the driver's cache by then.
class HelperDraw {
 public:
  HelperDraw(const DrawState& state, const GLWarmUp::Options& options, const ProgramCache& programs)
      : _state(state), _options(options), _programs(programs) {}
  ~HelperDraw() {
    gl::UseProgram(0);
    if (_pipeline) {
      gl::BindProgramPipeline(0);
      gl::DeleteProgramPipelines(1, &_pipeline);
    }
    for (GLuint program : _linked) gl::DeleteProgram(program);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::BindVertexArray(0);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    for (int unit : {LIT_SHADOW_MAP_UNIT, LIT_PICTURE_UNIT}) {
      gl::ActiveTexture(GL_TEXTURE0 + unit);
      gl::BindTexture(GL_TEXTURE_2D, 0);
    }
    gl::DeleteFramebuffers(GLsizei(_framebuffers.size()), _framebuffers.data());
    gl::DeleteRenderbuffers(GLsizei(_renderbuffers.size()), _renderbuffers.data());
    gl::DeleteTextures(GLsizei(_textures.size()), _textures.data());
    gl::DeleteBuffers(GLsizei(_buffers.size()), _buffers.data());
    gl::DeleteVertexArrays(GLsizei(_arrays.size()), _arrays.data());
  }

  // Sets everything up and draws; "" or what failed.
  std::string Draw(bool separateStages) {
    std::string error;
    if (_state.program == DrawState::Program::LitVertexStage && !separateStages) return "";
    if (!LinkProgram(separateStages, error)) return "program for " + _state.Describe() + ": " + error;
    if (!MakeTarget()) return "target for " + _state.Describe() + " is incomplete";
    BindSampled();
    ApplyDrawPass(_state.pass);
    gl::Viewport(0, 0, kWidth, kHeight);
    GLuint vao = 0, vbo = 0;
    gl::GenVertexArrays(1, &vao);
    _arrays.push_back(vao);
    gl::BindVertexArray(vao);
    VertexLayout layout = LayoutOf(_state.program);
    if (layout != VertexLayout::None) {
      // A small triangle inside the target (stride-sized records; the positions are the first floats).
      const float corners[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
      std::vector<float> vertices(3 * 12, 1.0f);
      for (int v = 0; v < 3; ++v) {
        size_t stride = layout == VertexLayout::Mesh ? 12 : layout == VertexLayout::Color ? sizeof(ColorVertex) / 4 : sizeof(UiVertex) / 4;
        vertices[v * stride] = corners[v][0];
        vertices[v * stride + 1] = corners[v][1];
        if (layout != VertexLayout::Ui) vertices[v * stride + 2] = 0.0f;
      }
      gl::GenBuffers(1, &vbo);
      _buffers.push_back(vbo);
      gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
      gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
      SetVertexLayout(layout);
    }
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::Finish();
    GLenum glError = gl::GetError();
    if (glError != GL_NO_ERROR) return _state.Describe() + ": GL error " + std::to_string(glError);
    return "";
  }

 private:
  static constexpr int kWidth = 5, kHeight = 3;  // not powers of two, like the game's targets

  static VertexLayout LayoutOf(DrawState::Program program) {
    switch (program) {
      case DrawState::Program::Ui: return VertexLayout::Ui;
      case DrawState::Program::Lit:
      case DrawState::Program::LitVertexStage:
      case DrawState::Program::Depth: return VertexLayout::Mesh;
      case DrawState::Program::Color: return VertexLayout::Color;
      case DrawState::Program::Blit: return VertexLayout::None;
    }
    return VertexLayout::None;
  }

  bool LinkProgram(bool separateStages, std::string& error) {
    using P = DrawState::Program;
    switch (_state.program) {
      case P::Ui: return Use(Link(gl::kUiVertex, gl::kUiFragment, error, &_programs));
      case P::Color: return Use(Link(gl::kColorVertex, gl::kColorFragment, error, &_programs));
      case P::Blit:
        return Use(Link(gl::kBlitVertex, std::string(gl::kEffectPrelude) + gl::kBlitFragmentBody, error, &_programs));
      case P::Depth: return Use(Link(gl::kDepthVertex, gl::kDepthFragment, error, &_programs));
      case P::Lit:
      case P::LitVertexStage: break;
    }
    if (_state.program == P::LitVertexStage && !separateStages) return true;  // part of each lit program then
    if (!separateStages) {
      GLuint program = Link(LitVertexSource(false), LitFragmentSource(_state.litFilter, _state.litTextured, false), error,
                            &_programs);
      if (!Use(program)) return false;
      SetLitSamplerUnits(program);
      return true;
    }
    // The driver compiles each stage's code on its own: a fragment stage is warmed behind a vertex stage
    // that costs next to nothing, and the real vertex stage once, behind a fragment stage of the same kind.
    bool vertexStage = _state.program == P::LitVertexStage;
    std::string vertex = vertexStage ? LitVertexSource(true) : std::string(kStandInVertex);
    std::string fragment = vertexStage ? std::string(kStandInFragment)
                                       : LitFragmentSource(_state.litFilter, _state.litTextured, true);
    // The stand-ins are not the game's: only the real stages are kept in its program cache.
    GLuint vs = LinkStage(GL_VERTEX_SHADER, vertex, error, vertexStage ? &_programs : nullptr);
    if (vs) _linked.push_back(vs);
    GLuint fs = vs ? LinkStage(GL_FRAGMENT_SHADER, fragment, error, vertexStage ? nullptr : &_programs) : 0;
    if (!fs) return false;
    _linked.push_back(fs);
    GLuint& pipeline = _pipeline;
    gl::GenProgramPipelines(1, &pipeline);
    gl::UseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
    gl::UseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, fs);
    gl::UseProgram(0);
    gl::BindProgramPipeline(pipeline);
    gl::ActiveShaderProgram(pipeline, fs);
    SetLitSamplerUnits(fs);
    return true;
  }

  static void SetLitSamplerUnits(GLuint program) {
    gl::Uniform1i(gl::GetUniformLocation(program, "uTex"), LIT_PICTURE_UNIT);
    gl::Uniform1i(gl::GetUniformLocation(program, "uShadowMap"), LIT_SHADOW_MAP_UNIT);
  }

  void Keep(const GLRenderTexture& target) {
    _textures.push_back(target.texture);
    _framebuffers.push_back(target.fbo);
  }

  bool Use(GLuint program) {
    if (program) { gl::UseProgram(program); _linked.push_back(program); }
    return program != 0;
  }

  bool MakeTarget() {
    using T = DrawState::Target;
    switch (_state.target) {
      case T::Window:
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);  // the pbuffer, or the game's window
        return true;
      case T::Picture: {
        GLRenderTexture target;
        MakeColorTarget(target, kWidth, kHeight);
        Keep(target);
        break;
      }
      case T::Scene: {
        GLint driverMax = 0;
        gl::GetIntegerv(GL_MAX_SAMPLES, &driverMax);
        int cap = std::clamp(_options.maxSamples, 0, int(driverMax));
        int samples = std::clamp(_state.samples, 0, cap);
        GLRenderTexture color;
        MakeColorTarget(color, kWidth, kHeight);
        Keep(color);
        GLuint colorBuffer = 0, depthBuffer = 0;
        _framebuffers.push_back(MakeSceneFramebuffer(kWidth, kHeight, samples, color.texture, colorBuffer, depthBuffer));
        for (GLuint buffer : {colorBuffer, depthBuffer})
          if (buffer) _renderbuffers.push_back(buffer);
        break;
      }
      case T::ShadowMap: {
        GLuint map = 0;
        _framebuffers.push_back(MakeShadowMapFramebuffer(4, map));
        _textures.push_back(map);
        gl::Viewport(0, 0, 4, 4);
        break;
      }
    }
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  void BindSampled() {
    using S = DrawState::Sampled;
    GLuint texture = 0;
    switch (_state.sampled) {
      case S::None:
        break;
      case S::WhiteTexel:
        texture = MakeWhiteTexel();
        break;
      case S::Picture: {
        // A power-of-two picture with its smaller levels, sampled as the game's pictures are.
        const uint8_t texels[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        gl::GenTextures(1, &texture);
        gl::BindTexture(GL_TEXTURE_2D, texture);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        gl::TexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        SetPictureSampling(false, false);
        break;
      }
      case S::Glyphs:
        gl::GenTextures(1, &texture);
        AllocateGlyphTexture(texture, 4);
        break;
      case S::Frame: {
        GLRenderTexture frame;
        GLint bound = 0;
        gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        MakeColorTarget(frame, kWidth, kHeight);
        Keep(frame);
        gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        texture = frame.texture;
        break;
      }
    }
    if (texture && _state.sampled != S::Frame) _textures.push_back(texture);
    // Lit programs read the shadow map from unit 1 (a tier with shadows) and the picture from unit 0.
    if (_state.program == DrawState::Program::Lit && _state.litFilter > 0) {
      GLuint map = 0;
      gl::GenTextures(1, &map);
      _textures.push_back(map);
      gl::ActiveTexture(GL_TEXTURE0 + LIT_SHADOW_MAP_UNIT);
      gl::BindTexture(GL_TEXTURE_2D, map);
      AllocateShadowMap(4);
    }
    gl::ActiveTexture(GL_TEXTURE0 + LIT_PICTURE_UNIT);
    gl::BindTexture(GL_TEXTURE_2D, texture);
  }

  static constexpr const char* kStandInVertex =
      "#version 330 core\n#extension GL_ARB_separate_shader_objects : enable\n"
      "out gl_PerVertex { vec4 gl_Position; };\n"
      "layout(location = 0) out vec3 vNormal;\nlayout(location = 1) out vec2 vUv;\n"
      "layout(location = 2) out vec4 vColor;\nlayout(location = 3) out vec4 vLightPos;\n"
      "void main() { vNormal = vec3(0.0, 1.0, 0.0); vUv = vec2(0.0); vColor = vec4(1.0); vLightPos = vec4(0.0);\n"
      "  gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
  static constexpr const char* kStandInFragment =
      "#version 330 core\n#extension GL_ARB_separate_shader_objects : enable\n"
      "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";

  DrawState _state;
  const GLWarmUp::Options& _options;
  const ProgramCache& _programs;
  std::vector<GLuint> _linked;
  std::vector<GLuint> _framebuffers, _renderbuffers, _textures, _buffers, _arrays;
  GLuint _pipeline = 0;
};

}  // namespace

bool GLWarmUp::SafeBesideWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0 && !SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE);
}

std::string GLWarmUp::MarkFor(const std::vector<DrawState>& draws) {
  // Where the driver keeps its cache (Mesa's rules), unless it keeps none.
  for (const char* off : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    const char* value = std::getenv(off);
    if (value && (!std::strcmp(value, "1") || !std::strcmp(value, "true") || !std::strcmp(value, "yes"))) return "";
  }
  std::string folder;
  if (const char* dir = std::getenv("MESA_SHADER_CACHE_DIR"); dir && *dir) folder = dir;
  else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) folder = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.cache";
  else return "";
  uint64_t hash = FNV1A_OFFSET;
  auto mix = [&hash](std::string_view text) { hash = Fnv1a("\xff", Fnv1a(text, hash)); };
  for (const DrawState& d : draws) {
    mix(d.Describe());
    if (d.program == DrawState::Program::Lit) mix(LitFragmentSource(d.litFilter, d.litTextured, true));
  }
  for (const char* source : {gl::kLitVertexBody, gl::kUiVertex, gl::kUiFragment, gl::kColorVertex, gl::kColorFragment,
                             gl::kBlitVertex, gl::kBlitFragmentBody, gl::kDepthVertex, gl::kDepthFragment})
    mix(source);
  // Another build of the game may set its draws up differently.
  struct stat self {};
  if (stat("/proc/self/exe", &self) == 0) mix(std::to_string(self.st_size) + "/" + std::to_string(self.st_mtime));
  char name[64];
  std::snprintf(name, sizeof name, "/mesa_shader_cache/tovrik-warm-%016llx", static_cast<unsigned long long>(hash));
  return folder + name;
}

std::unique_ptr<GLWarmUp> GLWarmUp::Start(Options options) {
  struct stat mark {};
  if (!options.mark.empty() && stat(options.mark.c_str(), &mark) == 0) return nullptr;
  std::unique_ptr<GLWarmUp> warmUp(new GLWarmUp());
  warmUp->_options = std::move(options);
  std::vector<DrawState>& draws = warmUp->_draws;
  draws = warmUp->_options.draws;
  // The lit programs' shared vertex stage gets a draw of its own (drawn where stages are separate programs).
  auto lit = std::find_if(draws.begin(), draws.end(), [](const DrawState& d) { return d.program == DrawState::Program::Lit; });
  if (warmUp->_options.separateStages && lit != draws.end()) {
    DrawState stage = *lit;
    stage.program = DrawState::Program::LitVertexStage;
    stage.sampled = DrawState::Sampled::None;
    draws.push_back(stage);
  }
  auto cost = [](const DrawState& d) {
    using P = DrawState::Program;
    switch (d.program) {
      case P::LitVertexStage: return 6;
      case P::Lit: return d.litTextured ? 5 : 4;
      case P::Blit: return 3;
      case P::Ui: return 2;
      default: return 1;
    }
  };
  std::stable_sort(draws.begin(), draws.end(), [&](const DrawState& a, const DrawState& b) { return cost(a) > cost(b); });
  if (running.exchange(true)) {
    warmUp->Fail("another warm-up is running");
    warmUp->_done = true;
    return warmUp;
  }
  warmUp->_thread = std::thread([self = warmUp.get()] { self->Run(); });
  return warmUp;
}

GLWarmUp::~GLWarmUp() {
  Cancel();
  if (_thread.joinable()) {
    _thread.join();
    running = false;
  }
}

void GLWarmUp::Cancel() {
  std::lock_guard<std::mutex> lock(_mutex);
  _cancelled = true;
}

void GLWarmUp::Fail(const std::string& problem) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_problem.empty()) _problem = problem;
}

bool GLWarmUp::Finish(double seconds, std::string& problem, const std::string& driver) {
  std::unique_lock<std::mutex> lock(_mutex);
  bool done = _finished.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _done; });
  problem = done ? _problem : "still drawing after " + std::to_string(int(seconds * 1000)) + " ms";
  bool complete = done && _problem.empty() && !_cancelled && _drawn == _draws.size();
  // Every draw is in the driver's cache by now: the helpers' screen wrote it as it ended, and the game's
  // own context queues what it drew to be written soon (at the latest when it ends).
  if (complete && !_options.mark.empty() && !std::exchange(_marked, true)) {
    if (FILE* file = std::fopen(_options.mark.c_str(), "w")) {
      std::fputs(driver.c_str(), file);
      std::fclose(file);
    }
  }
  return complete;
}

bool GLWarmUp::MarkSays(const std::string& mark, const std::string& driver) {
  std::ifstream in(mark, std::ios::binary);
  if (!in) return false;
  std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return said == driver;
}

bool GLWarmUp::cancelled() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _cancelled;
}

bool GLWarmUp::finished() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _done;
}

std::string GLWarmUp::renderer() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _renderer;
}

void GLWarmUp::Run() {
  auto finish = [this] {
    std::lock_guard<std::mutex> lock(_mutex);
    _done = true;
    _finished.notify_all();
  };
  void* library = dlopen(_options.eglLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  egl = Egl{};
  if (library) egl.GetProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
  if (!egl.GetProcAddress) {
    Fail("no EGL library (" + _options.eglLibrary + ")");
    return finish();
  }
#define TOVRIK_EGL(field, name) egl.field = reinterpret_cast<decltype(egl.field)>(egl.GetProcAddress(name))
  TOVRIK_EGL(GetPlatformDisplay, "eglGetPlatformDisplayEXT");
  TOVRIK_EGL(Initialize, "eglInitialize");
  TOVRIK_EGL(Terminate, "eglTerminate");
  TOVRIK_EGL(QueryString, "eglQueryString");
  TOVRIK_EGL(BindAPI, "eglBindAPI");
  TOVRIK_EGL(ChooseConfig, "eglChooseConfig");
  TOVRIK_EGL(GetConfigAttrib, "eglGetConfigAttrib");
  TOVRIK_EGL(CreateContext, "eglCreateContext");
  TOVRIK_EGL(DestroyContext, "eglDestroyContext");
  TOVRIK_EGL(CreatePbufferSurface, "eglCreatePbufferSurface");
  TOVRIK_EGL(DestroySurface, "eglDestroySurface");
  TOVRIK_EGL(MakeCurrent, "eglMakeCurrent");
  TOVRIK_EGL(ReleaseThread, "eglReleaseThread");
#undef TOVRIK_EGL
  if (!egl.QueryString || !HasExtension(egl.QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless") ||
      !egl.GetPlatformDisplay) {
    Fail("EGL has no displays without a window system");
    return finish();
  }
  egl.display = egl.GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (egl.display == EGL_NO_DISPLAY || !egl.Initialize(egl.display, &major, &minor)) {
    Fail("EGL display not initialised");
    return finish();
  }
  const char* extensions = egl.QueryString(egl.display, EGL_EXTENSIONS);
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context") || !HasExtension(extensions, "EGL_KHR_no_config_context") ||
      !egl.BindAPI(EGL_OPENGL_API)) {
    Fail("EGL cannot make OpenGL contexts without a surface");
    egl.Terminate(egl.display);
    return finish();
  }

  // Each helper has its own context (a context is current on one thread at a time) and takes draws from
  // the list in turn. Each context and the compiler working in it hold several megabytes: more helpers
  // would finish sooner and raise the process's peak (Options::threads). The first to have a context tells
  // whether the driver is one that pays for this.
  std::vector<std::thread> threads;
  int workers = std::min(int(_draws.size()), _options.threads);
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([this] {
      egl.BindAPI(EGL_OPENGL_API);
      const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
      EGLContext context = egl.CreateContext(egl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
      const char* missing = nullptr;
      if (context == EGL_NO_CONTEXT || !egl.MakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        Fail("no OpenGL 3.3 context on EGL");
      } else if (!gl::LoadWith(EglProc, &missing)) {
        Fail(std::string("OpenGL entry point missing: ") + (missing ? missing : "?"));
      } else {
        bool stages = _options.separateStages && gl::LoadSeparateStages(EglProc);
        ProgramCache programs;
        programs.Open(_options.programFolder, EglProc);
        const char* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
        {
          std::lock_guard<std::mutex> lock(_mutex);
          if (_renderer.empty() && name) _renderer = name;
        }
        // A hardware driver compiles when it links, or fast: nothing to gain.
        if (!name || !IsSoftwareRasteriser(name)) Cancel();
        DrawTaken(programs, stages, context);
      }
      egl.MakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context != EGL_NO_CONTEXT) egl.DestroyContext(egl.display, context);
      egl.ReleaseThread();
    });
  }
  for (std::thread& t : threads) t.join();
  // Ending the display ends the driver's screen, which first writes what its cache still queues.
  egl.Terminate(egl.display);
  egl.ReleaseThread();
  malloc_trim(0);  // the compilers' memory goes back to the system
  finish();
}

void GLWarmUp::DrawHere(const ProgramCache& programs, bool separateStages) {
  DrawTaken(programs, separateStages, nullptr);
}

void GLWarmUp::DrawTaken(const ProgramCache& programs, bool separateStages, void* helperContext) {
  for (size_t i; !cancelled() && (i = _next++) < _draws.size();) {
    const DrawState& state = _draws[i];
    // A helper draws the window's kind into a pbuffer of its pixel format; the game's own context draws
    // into a corner of its window, which the first frame covers before it is shown.
    EGLSurface surface = EGL_NO_SURFACE;
    if (helperContext && state.target == DrawState::Target::Window) {
      EGLConfig config = WindowConfig(_options.windowAlphaBits);
      const EGLint size[] = {EGL_WIDTH, 5, EGL_HEIGHT, 3, EGL_NONE};
      surface = config ? egl.CreatePbufferSurface(egl.display, config, size) : EGL_NO_SURFACE;
      if (surface == EGL_NO_SURFACE || !egl.MakeCurrent(egl.display, surface, surface, helperContext)) {
        Fail("no pbuffer of the window's pixel format");
        if (surface != EGL_NO_SURFACE) egl.DestroySurface(egl.display, surface);
        continue;
      }
    }
    std::string problem = HelperDraw(state, _options, programs).Draw(separateStages);
    malloc_trim(0);  // what the compiler freed goes back to the system before the next draw
    if (problem.empty()) ++_drawn;
    else Fail(problem);
    if (surface != EGL_NO_SURFACE) {
      egl.MakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, helperContext);
      egl.DestroySurface(egl.display, surface);
    }
  }
}

}  // namespace engine::gl
