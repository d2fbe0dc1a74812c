#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Behaviour;
class Node;
class RenderBackend;
class Renderer;
class ScreenOverlay;
class Texture;
class Camera;

// Scene-wide look: ambient light and the shadow settings.
struct RenderSettings {
  glm::vec4 ambientLight{0.47f, 0.49f, 0.56f, 1.0f};
  // Shadows of the directional light: the square of world space (metres, around the main camera's
  // target) that the shadow map covers, and its resolution.
  float shadowDistance = 30.0f;
  int shadowMapSize = 2048;
};

// How the GL backend is started.
struct WindowOptions {
  std::string title = "tovrik";
  int width = 720;
  int height = 1280;
  bool visible = true;      // false: a hidden window or the offscreen video driver (no display needed)
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  int msaaSamples = 4;      // 0: off
  // Where the driver has separate shader stages (GL 4.1), the lit programs share one vertex stage, which
  // a software rasteriser then compiles once instead of once per program; false: one linked program each.
  bool separateShaderStages = true;
  // The game's cache folder: the driver's compiled programs are kept in its gl-programs folder between
  // starts, so that a later start loads them instead of compiling their sources (empty: compiled at every
  // start).
  std::string cacheFolder;
  // The quality level the first frames are drawn at, when known (-1: not known): a software rasteriser's
  // backend then gets its programs compiled for that level's tier while the window is made.
  int qualityLevel = -1;
};

// A rendered frame: RGBA8 rows from the bottom up (the GL order). Valid during the callback only.
struct FrameImage {
  int width = 0;
  int height = 0;
  const std::vector<uint8_t>* rgba = nullptr;
  uint64_t frame = 0;
};

// The renderer of one engine. It draws in the Render phase of every frame (DRAW_PRIORITY): every camera
// in depth order (opaque meshes, skinned meshes, transparent objects, lines and particles, then the
// camera's image effects), the UI draw list (canvases by sortingOrder, with ScreenOverlays among them by
// their sortingOrder), the immediate-mode pass (OnGUI of every active behaviour whose class declares it,
// between the canvases and the full-screen overlays) and last the desktop overlay (advertisement panels,
// toasts).
//
// Backends: null (headless: nothing drawn, the UI system builds no canvas list and the list is cleared
// each frame; the default) and OpenGL 3.3 core on SDL2 (StartWindow: a window, or offscreen with
// visible = false).
class RenderSystem final : public EngineService {
 public:
  // Render-phase priorities: the UI fills the draw list before the renderer draws it.
  static constexpr int UI_FILL_PRIORITY = 100;
  static constexpr int DRAW_PRIORITY = 1000;
  // Immediate-mode pass: drawn among canvases as if it were a canvas of this sorting order.
  static constexpr int IMMEDIATE_MODE_SORTING_ORDER = 30000;

  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  static RenderSystem& Current();
  static RenderSystem* TryCurrent();

  // Starts the GL backend. False (with `error`) when no GL 3.3 context can be made; the null backend
  // stays in place then.
  bool StartWindow(const WindowOptions& options, std::string& error);
  // Back to the null backend (closes the window).
  void StartNull();
  bool gpu() const;
  // True when the window's driver draws on the CPU (no GPU): the weakest kind of machine.
  bool softwareRasteriser() const;
  std::string backendName() const;
  // The GL backend's quality tier as of the last frame (empty headless).
  std::string tierDescription() const;

  // Drawable size in pixels. Headless runs set it; the window sets it when resized.
  int width() const { return _width; }
  int height() const { return _height; }
  void SetSize(int width, int height);

  RenderSettings& settings() { return _settings; }
  UiDrawList& uiDrawList() { return _uiDrawList; }

  // Draws one frame now (what the Render phase does); tests use it to render outside the loop.
  void RenderFrame();
  // While off, the Render phase draws nothing (the UI's draw list is still emptied every frame): tests
  // that look at a few frames run the others without the GPU's cost.
  void SetDrawing(bool on) { _drawing = on; }
  bool drawing() const { return _drawing; }
  // True when the current engine draws this frame (a GPU backend, drawing on): work that only changes
  // the picture (shadow blobs, bones following the body) can skip otherwise.
  static bool FrameIsDrawn();
  // Reads the last drawn frame (RGBA8, rows bottom up); false headless or before the first frame.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // Writes the last drawn frame as a PNG; false (logged) when there is none or the file cannot be written.
  bool SaveScreenshot(const std::string& file);
  // Called after each drawn frame with its pixels. Frames are read back only while someone listens and,
  // when a listener gives `wants`, only for frames where it answers true (read-back stalls the GPU).
  // With `size` (given the drawn width and height, the size wanted) the frame is filtered down on the GPU
  // and only that many pixels are read back.
  using FrameSize = std::function<glm::ivec2(int width, int height)>;
  int AddFrameListener(std::function<void(const FrameImage&)> listener, std::function<bool()> wants = {},
                       FrameSize size = {});
  void RemoveFrameListener(int id);

  // Window controls (no effect headless).
  void SetFullScreen(bool fullscreen);
  bool fullScreen() const { return _fullscreen; }
  void SetVSync(bool on);
  // The SDL window (SDL_Window*) and GL context, or null headless.
  void* nativeWindow() const;
  // Passes a platform event (const SDL_Event*) to the immediate-mode pass.
  void ProcessPlatformEvent(const void* sdlEvent);

  // Screen state behind Screen and Cursor.
  glm::vec4 safeArea() const;
  void SetSafeArea(const glm::vec4& rect) { _safeArea = rect; }
  void SetCursor(std::shared_ptr<const Texture> texture, glm::vec2 hotspot, CursorMode mode);
  const std::shared_ptr<const Texture>& cursorTexture() const { return _cursorTexture; }
  glm::vec2 cursorHotspot() const { return _cursorHotspot; }

  uint64_t framesDrawn() const { return _framesDrawn; }
  // False when the last frame's picture was the one before it, kept instead of drawn again (the GL
  // backend skips frames with nothing changed); true headless and after a drawn frame.
  bool lastFrameRedrawn() const;

  // Internal: enabled cameras register here (Camera::main and allCameras read the list).
  void RegisterCamera(Camera* camera, bool enabled);
  const std::vector<Camera*>& cameras() const { return _cameras; }
  RenderBackend* backend() const { return _backend.get(); }

  // Internal: what a frame draws, collected from the scenes.
  struct Frame;

 private:
  // What the scenes hold for drawing, gathered in hierarchy order while Node::structureEpoch() stays.
  struct SceneLists {
    uint64_t epoch = 0;
    bool valid = false;
    std::vector<Renderer*> renderers;
    std::vector<ScreenOverlay*> overlays;
    std::vector<Behaviour*> guiBehaviours;
    void Collect(Node* node);
  };
  void CollectFrame(Frame& frame);
  SceneLists _lists;
  Engine& _engine;
  std::unique_ptr<RenderBackend> _backend;
  int _phaseId = 0;
  bool _drawing = true;
  int _width = 720, _height = 1280;
  bool _fullscreen = false;
  RenderSettings _settings;
  UiDrawList _uiDrawList;
  glm::vec4 _safeArea{0.0f};
  std::shared_ptr<const Texture> _cursorTexture;
  glm::vec2 _cursorHotspot{0.0f};
  CursorMode _cursorMode = CursorMode::Auto;
  struct Listener {
    int id;
    std::function<void(const FrameImage&)> fn;
    std::function<bool()> wants;
    FrameSize size;
  };
  std::vector<Listener> _listeners;
  int _nextListener = 1;
  uint64_t _framesDrawn = 0;
  std::vector<Camera*> _cameras;
  std::vector<uint8_t> _readback;
  std::vector<uint8_t> _scaledReadback;
};

}  // namespace engine
