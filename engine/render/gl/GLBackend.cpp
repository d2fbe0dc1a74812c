// OpenGL 3.3 core backend on SDL2: a window (or an offscreen surface), a multisampled scene target that
// the cameras draw into, and a resolved copy that the UI is drawn on, read back and shown.
#include "engine/render/gl/GLBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "engine/core/Log.h"
#include "engine/render/FrameDigest.h"
#include "engine/render/Light.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLDrawStates.h"
#include "engine/render/gl/GLShaders.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_PIN_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_PIN_GL_DRIVER 1
#endif
#endif

#ifdef TOVRIK_PIN_GL_DRIVER
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine::gl {

namespace {

#ifdef TOVRIK_PIN_GL_DRIVER
// The OpenGL driver keeps some allocations until the process ends, and unloads when the video subsystem
// quits. The leak check runs after that, when its frames no longer name a module, so the suppressions for
// the driver's own blocks (tools/lsan-gl-driver.supp) could not match. Sanitizer builds therefore keep
// every loaded GL library resident until exit; ordinary builds unload it as before.
int PinIfGLLibrary(dl_phdr_info* info, size_t, void*) {
  static const char* const kParts[] = {"libGL", "libEGL", "libOpenGL", "libglapi", "libgallium", "_dri.so",
                                       "libLLVM"};
  const char* name = info->dlpi_name;
  if (!name || !*name) return 0;
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  for (const char* part : kParts) {
    if (std::strstr(base, part)) {
      dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
      break;
    }
  }
  return 0;
}

void KeepGLDriverLoaded() { dl_iterate_phdr(PinIfGLLibrary, nullptr); }
#else
void KeepGLDriverLoaded() {}
#endif

// Where the game keeps the driver's linked programs ("": not kept).
std::string ProgramFolder(const WindowOptions& options) {
  return options.cacheFolder.empty() ? "" : options.cacheFolder + "/gl-programs";
}

}  // namespace

bool GLBackend::Init(const WindowOptions& options, std::string& error) {
  bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!options.visible && !haveDisplay && !(forced && *forced)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  Log::Debug("GL: video ready");
  StartWarmUp(options);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen && options.visible) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A hidden window is never shown or swapped (frames are drawn into our own targets and read back from
  // them), so its surface stays at one pixel instead of holding a picture-sized buffer nobody draws into.
  int windowWidth = options.visible ? std::max(1, options.width) : 1;
  int windowHeight = options.visible ? std::max(1, options.height) : 1;
  _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                             windowHeight, flags);
  if (!_window) {
    error = std::string("SDL window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  Log::Debug("GL: window made");
  _context = SDL_GL_CreateContext(_window);
  if (!_context) {
    error = std::string("OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(_window, _context);
  Log::Debug("GL: context made");
  KeepGLDriverLoaded();
  const char* missing = nullptr;
  if (!gl::Load(&missing)) {
    error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
    return false;
  }
  _visible = options.visible;
  // A driver that cannot wait for the display (a software one on a virtual screen) refuses the interval.
  _vsync = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;
  GLint maxSamples = 0;
  gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  _msaaCap = std::clamp(options.msaaSamples, 0, int(maxSamples));
  _separateStages = options.separateShaderStages && gl::LoadSeparateStages();
  ProgramCache::Prune(ProgramFolder(options));
  _programs.Open(ProgramFolder(options));
  _shadersCompiled = ShadersCompiled();
  _samples = _msaaCap;
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  _software = renderer && IsSoftwareRasteriser(renderer);
  // The warm-up's code is of no use to another driver (a window system that picked another one).
  if (_warmUp && !_software) _warmUp->Cancel();
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  _driver = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
  // A mark another driver left (the system's was updated since) says nothing of this one's cache: the
  // warm-up runs after all, later than it could have.
  if (!_warmUp && _software && !_warmUpMark.empty() && !GLWarmUp::MarkSays(_warmUpMark, _driver)) {
    std::remove(_warmUpMark.c_str());
    StartWarmUp(options);
  }
  _name = std::string("OpenGL ") + (version ? version : "?") + " (" +
          (renderer ? renderer : "?") + ", " + SDL_GetCurrentVideoDriver() + ")";

  gl::GenVertexArrays(1, &_emptyVao);
  gl::GenVertexArrays(1, &_dynVao);
  gl::GenBuffers(1, &_dynVbo);
  gl::BindVertexArray(_dynVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _dynVbo);
  SetVertexLayout(VertexLayout::Color);
  gl::GenVertexArrays(1, &_uiVao);
  gl::GenBuffers(1, &_uiVbo);
  gl::BindVertexArray(_uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  SetVertexLayout(VertexLayout::Ui);
  gl::BindVertexArray(0);
  _whiteTexture = MakeWhiteTexel();

  Resize(options.width, options.height);
  return true;
}

GLBackend::~GLBackend() {
  if (_context) {
    SDL_GL_MakeCurrent(_window, _context);
    ShutdownImmediateMode();
    if (_frameFence) gl::DeleteSync(_frameFence);
    DestroyTargets();
    DestroyReadbackTarget();
    for (auto& [_, m] : _meshes) {
      gl::DeleteVertexArrays(1, &m.vao);
      gl::DeleteBuffers(1, &m.vbo);
      gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [_, t] : _textures) gl::DeleteTextures(1, &t.id);
    for (auto& [_, a] : _atlases) gl::DeleteTextures(1, &a.texture);
    for (auto& [_, p] : _effects)
      if (p.id) gl::DeleteProgram(p.id);
    for (Program* p : {&_depth, &_color, &_ui})
      if (p->id) gl::DeleteProgram(p->id);
    for (LitProgram& p : _litPrograms) {
      if (p.id) gl::DeleteProgram(p.id);
      if (p.pipeline) gl::DeleteProgramPipelines(1, &p.pipeline);
    }
    if (_litVertexStage) gl::DeleteProgram(_litVertexStage);
    gl::DeleteVertexArrays(1, &_emptyVao);
    gl::DeleteVertexArrays(1, &_dynVao);
    gl::DeleteBuffers(1, &_dynVbo);
    gl::DeleteVertexArrays(1, &_uiVao);
    gl::DeleteBuffers(1, &_uiVbo);
    gl::DeleteTextures(1, &_whiteTexture);
    if (_gpuTimers[0]) gl::DeleteQueries(3, _gpuTimers);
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

void GLBackend::Resize(int width, int height) {
  SDL_GL_MakeCurrent(_window, _context);
  _redraw = true;
  // The targets are made by the next frame, at the size its tier draws at (a scaled tier would
  // otherwise make them twice, first at the window's size).
}

void GLBackend::SetFullScreen(bool fullscreen) {
  _redraw = true;
  if (_visible) SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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

// --- frame

void GLBackend::StartWarmUp(const WindowOptions& options) {
  if (options.qualityLevel < 0) return;
  if (!GLWarmUp::SafeBesideWindows()) {
    Log::Debug(std::string("GL: no shader warm-up beside \"") + SDL_GetCurrentVideoDriver() + "\" windows");
    return;
  }
  GLWarmUp::Options warmUp;
  // The first frames' tier; the shadow map's size makes no difference to the driver's code.
  warmUp.draws = FirstFrameDraws(RenderTier::ForLevel(options.qualityLevel, options.msaaSamples, 1024), options.visible);
  warmUp.maxSamples = options.msaaSamples;
  warmUp.separateStages = options.separateShaderStages;
  warmUp.windowAlphaBits = 0;  // the window asks for none (SDL_GL_ALPHA_SIZE stays 0)
  warmUp.mark = GLWarmUp::MarkFor(warmUp.draws);
  _warmUpMark = warmUp.mark;
  warmUp.programFolder = ProgramFolder(options);
  warmUp.threads = 1;  // and the game's own thread, while it waits for the first frame (AwaitWarmUp)
  _warmUp = GLWarmUp::Start(std::move(warmUp));
  if (!_warmUp) Log::Debug("GL: the shader cache is warm for the first frames");
}

void GLBackend::AwaitWarmUp() {
  if (!_warmUp || _warmUpAwaited) return;
  _warmUpAwaited = true;
  if (_warmUp->cancelled()) return;  // its threads end on their own; the backend's end waits for them
  auto start = std::chrono::steady_clock::now();
  // Rather than wait, this thread draws a share itself: one helper context fewer holds its megabytes.
  if (_software) _warmUp->DrawHere(_programs, _separateStages);
  std::string problem;
  // A helper that hangs in its driver must not hold the game: past this the frame compiles on its own.
  constexpr double MAX_WAIT_SECONDS = 2.0;
  bool complete = _warmUp->Finish(MAX_WAIT_SECONDS, problem, _driver);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (complete)
    Log::Debug("GL: shader warm-up done (waited " + std::to_string(int(ms)) + " ms)");
  else
    Log::Info("GL: shader warm-up incomplete, the first frame compiles the rest (" + problem + ")");
  if (_warmUp->finished()) _warmUp.reset();  // else kept until the backend goes (its threads then end)
}

void GLBackend::Render(const RenderSystem::Frame& frame) {
  ++_frame;
  SDL_GL_MakeCurrent(_window, _context);
  AwaitWarmUp();
  // The first compile makes the driver build its library of built-in GLSL functions, kept until let go
  // (about 6 MB on the software rasteriser): the last frame's programs are linked, so it goes until the
  // next compile (a new tier or image effect), and what the compiler freed goes back to the system.
  if (int compiled = ShadersCompiled(); compiled != _shadersCompiled) {
    _shadersCompiled = compiled;
    gl::ReleaseShaderCompiler();
    malloc_trim(0);
  }
  if (frame.qualityLevel != _tierLevel) {
    _tierLevel = frame.qualityLevel;
    _tier = RenderTier::ForLevel(frame.qualityLevel, _msaaCap, frame.settings.shadowMapSize);
    Log::Info("RenderSystem: drawing with " + _tier.Describe());
    if (_tier.msaaSamples != _samples) {
      _samples = _tier.msaaSamples;
      DestroyTargets();  // rebuilt below with the new sample count
    }
  }
  _outWidth = std::max(1, frame.width);
  _outHeight = std::max(1, frame.height);
  EnsureTargets(std::max(1, int(std::lround(_outWidth * _tier.resolutionScale))),
                std::max(1, int(std::lround(_outHeight * _tier.resolutionScale))));
  _targetScale = glm::vec2(float(_width) / float(_outWidth), float(_height) / float(_outHeight));
  // A frame like the last one is not drawn again: the window and the read-back keep the last picture
  // (an idle menu then costs the game's update, not a full redraw and copy).
  uint64_t digest = DigestOf(frame, BuildImmediateMode(frame));
  _drewLast = digest != _lastDigest || _redraw;
  if (!_drewLast) {
    CollectGarbage();
    return;
  }
  _lastDigest = digest;
  _redraw = false;
  BeginGpuTimer();
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_CULL_FACE);

  _ambient = glm::vec3(frame.settings.ambientLight);
  _lightDir = glm::vec3(0.3f, -1.0f, 0.4f);
  _lightColor = glm::vec3(0.0f);
  _shadowsOn = false;
  PlanUiLayers(frame);
  bool sceneSeen = !uiCoversScene();
  if (frame.light) {
    _lightDir = glm::normalize(frame.light->direction());
    _lightColor = glm::vec3(frame.light->color) * frame.light->intensity;
    _shadowStrength = std::clamp(frame.light->shadowStrength, 0.0f, 1.0f);
    if (sceneSeen && frame.light->shadows != LightShadows::None && _tier.shadowMapSize > 0)
      ShadowPass(frame, _tier.shadowMapSize);
  } else {
    _lightDir = glm::normalize(_lightDir);
  }

  if (sceneSeen) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
    gl::Viewport(0, 0, _width, _height);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* camera : frame.cameras) DrawCamera(frame, camera);
    // The UI goes on the resolved picture: its quads are flat and its text is smoothed already, so
    // multisampling it would only multiply the cost of every blended pixel.
    if (_samples > 0) {
      gl::Disable(GL_SCISSOR_TEST);
      gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
      gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolved.fbo);
      gl::BlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  DrawUiLayers(frame);
  EndGpuTimer();
  _presentSeconds = 0.0;
  if (_visible) {
    auto presentStart = std::chrono::steady_clock::now();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    // Drawn as a screen-covering triangle rather than blitted: the software rasteriser's blit converts
    // the picture to the window's pixel format through a program it compiles at every start (50-90 ms of
    // the first frame), while this program's compiled form is cached.
    if (Program* copy = BlitProgram()) {
      BeginScreenPass(*copy, _resolved.texture, 0, {0, 0, dw, dh});
      DrawScreenTriangle();
    }
    SDL_GL_SwapWindow(_window);
    if (_vsync) _presentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - presentStart).count();
  } else {
    KeepOneFrameInFlight();
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  CollectGarbage();
}

void GLBackend::KeepOneFrameInFlight() {
  // Without a swap nothing holds the game back from the GPU: a software rasteriser then queues every
  // frame submitted ahead of its threads, each with all its geometry binned (a hidden window at a cheap
  // tier ran about 90 MB ahead). Waiting for the frame before this one keeps the overlap of one frame.
  if (_frameFence) {
    gl::ClientWaitSync(_frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    gl::DeleteSync(_frameFence);
  }
  _frameFence = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GLBackend::BeginGpuTimer() {
  if (!_vsync || !_visible) {
    _gpuSeconds = 0.0;
    return;
  }
  if (!_gpuTimers[0]) gl::GenQueries(3, _gpuTimers);
  for (int i = 0; i < 3; ++i) {
    if (!_gpuTimerBusy[i]) continue;
    GLint available = 0;
    gl::GetQueryObjectiv(_gpuTimers[i], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) continue;
    GLuint64 nanoseconds = 0;
    gl::GetQueryObjectui64v(_gpuTimers[i], GL_QUERY_RESULT, &nanoseconds);
    _gpuSeconds = double(nanoseconds) * 1e-9;
    _gpuTimerBusy[i] = false;
  }
  if (_gpuTimerBusy[_gpuTimerNext]) return;  // all in flight: this frame goes untimed
  gl::BeginQuery(GL_TIME_ELAPSED, _gpuTimers[_gpuTimerNext]);
  _gpuTimerOpen = true;
}

void GLBackend::EndGpuTimer() {
  if (!_gpuTimerOpen) return;
  gl::EndQuery(GL_TIME_ELAPSED);
  _gpuTimerOpen = false;
  _gpuTimerBusy[_gpuTimerNext] = true;
  _gpuTimerNext = (_gpuTimerNext + 1) % 3;
}

bool GLBackend::ReadPixelRows(int firstRow, int rows, std::vector<uint8_t>& rgba, int& width, int& height) {
  SDL_GL_MakeCurrent(_window, _context);
  if (!_resolved.fbo) return false;
  width = _width;
  height = _height;
  int first = std::clamp(firstRow, 0, height);
  int count = std::clamp(rows, 0, height - first);
  rgba.resize(size_t(width) * count * 4);
  if (count == 0) return true;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _resolved.fbo);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, first, width, count, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

bool GLBackend::ReadPixelsScaled(std::vector<uint8_t>& rgba, int width, int height) {
  SDL_GL_MakeCurrent(_window, _context);
  if (!_resolved.fbo || width < 1 || height < 1) return false;
  Program* downscale = EffectProgram(gl::kDownscaleFragmentBody);
  if (!downscale) return false;
  if (_readbackTarget.w != width || _readbackTarget.h != height) {
    DestroyReadbackTarget();
    MakeColorTarget(_readbackTarget, width, height);
  }
  // One pass straight to the wanted size: each pixel averages its whole footprint in the frame with
  // bilinear taps at most two texels apart (thin lines and text do not alias away), through a program
  // of our own that the driver caches, and with no intermediate picture-sized targets.
  glm::vec2 footprint(float(_width) / float(width), float(_height) / float(height));
  int taps = std::clamp(int(std::ceil(std::max(footprint.x, footprint.y) / 2.0f)), 1, 16);
  BeginScreenPass(*downscale, _resolved.texture, _readbackTarget.fbo, {0, 0, width, height});
  gl::Uniform2f((*downscale)["uFootprint"], footprint.x / float(_width), footprint.y / float(_height));
  gl::Uniform1i((*downscale)["uTaps"], taps);
  DrawScreenTriangle();
  rgba.resize(size_t(width) * height * 4);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _readbackTarget.fbo);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void GLBackend::DestroyReadbackTarget() {
  if (_readbackTarget.fbo) gl::DeleteFramebuffers(1, &_readbackTarget.fbo);
  if (_readbackTarget.texture) gl::DeleteTextures(1, &_readbackTarget.texture);
  _readbackTarget.fbo = _readbackTarget.texture = 0;
  _readbackTarget.w = _readbackTarget.h = 0;
}

}  // namespace engine::gl

namespace engine {

std::unique_ptr<RenderBackend> MakeGLBackend(const WindowOptions& options, std::string& error) {
  auto backend = std::make_unique<gl::GLBackend>();
  if (!backend->Init(options, error)) return nullptr;
  return backend;
}

}  // namespace engine
