/*
 * Turns the scenes into a frame and passes it to a replaceable backend. A callback in the engine's
 * render phase runs RenderFrame, which collects a Frame, has the backend draw it and then reads
 * pixels back for the listeners that want them. A null backend is in place from construction, so
 * _backend can be called without a null check before a window is started. Cursor and nearly all of
 * Screen forward to the current engine's RenderSystem.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/platform/Quality.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Headless: nothing is drawn; the UI list is dropped every frame so it never grows.
class NullBackend final : public RenderBackend {
 public:
  std::string name() const override { return "null"; }
  // Makes RenderFrame skip collecting, drawing and listeners, and makes the screenshot functions
  // report that there is no frame.
  bool gpu() const override { return false; }
  void Render(const RenderSystem::Frame&) override {}
};

}  // namespace

// Hierarchy pre-order, components in their order; inactive subtrees are skipped.
void RenderSystem::SceneLists::Collect(Node* node) {
  // The lists keep what enabled(), activeSelf() and drawsGui() said at this moment, so a change in
  // them counts from the next gathering.
  if (!node->activeSelf()) return;
  if (node->GetComponent<Behaviour>()) {  // most nodes (bones, body parts) hold none
    for (Component* c : node->components()) {
      if (auto* r = dynamic_cast<Renderer*>(c)) {
        if (r->enabled()) renderers.push_back(r);
      } else if (auto* o = dynamic_cast<ScreenOverlay*>(c)) {
        if (o->enabled()) overlays.push_back(o);
      }
      // Tested apart from the two casts above, so a renderer or overlay that also draws GUI lands
      // in both lists.
      if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled() && b->drawsGui()) guiBehaviours.push_back(b);
    }
  }
  for (size_t i = 0; i < node->childCount(); ++i) Collect(node->GetChild(i));
}

RenderSystem::RenderSystem(Engine& engine) : _engine(engine), _backend(std::make_unique<NullBackend>()) {
  // The callback captures this, so its id is kept for the destructor to remove it; otherwise the
  // engine would call into a destroyed object.
  _phaseId = engine.AddPhaseCallback(FramePhase::Render, DRAW_PRIORITY, [this] { RenderFrame(); });
  if (auto* input = engine.TryService<Input>()) {
    _width = input->screenWidth();
    _height = input->screenHeight();
  }
}

RenderSystem::~RenderSystem() { _engine.RemovePhaseCallback(_phaseId); }

RenderSystem& RenderSystem::Current() { return Engine::Current().Service<RenderSystem>(); }

RenderSystem* RenderSystem::TryCurrent() {
  Engine* engine = Engine::TryCurrent();
  return engine ? &engine->Service<RenderSystem>() : nullptr;
}

// On failure the backend in use stays as it was and error says why.
bool RenderSystem::StartWindow(const WindowOptions& options, std::string& error) {
  auto backend = MakeGLBackend(options, error);
  if (!backend) {
    Log::Warning("RenderSystem: no OpenGL renderer (" + error + "); drawing nothing");
    return false;
  }
  _backend = std::move(backend);
  _fullscreen = options.fullscreen;
  // Comes after the new backend is installed, because SetSize passes the size on to _backend.
  SetSize(options.width, options.height);
  Log::Info("RenderSystem: " + _backend->name());
  // A cursor chosen before the window existed was stored by SetCursor and is applied now.
  if (_cursorTexture) _backend->ApplyCursor(_cursorTexture, _cursorHotspot);
  return true;
}

void RenderSystem::StartNull() { _backend = std::make_unique<NullBackend>(); }

bool RenderSystem::gpu() const { return _backend->gpu(); }

bool RenderSystem::FrameIsDrawn() {
  Engine* engine = Engine::TryCurrent();
  RenderSystem* rs = engine ? engine->TryService<RenderSystem>() : nullptr;
  return rs && rs->gpu() && rs->_drawing;
}
std::string RenderSystem::backendName() const { return _backend->name(); }
bool RenderSystem::softwareRasteriser() const { return _backend->softwareRasteriser(); }
std::string RenderSystem::tierDescription() const { return _backend->tierDescription(); }

void RenderSystem::SetSize(int width, int height) {
  // Both sides are at least 1, so a 0 x 0 window counts as 1 x 1; Input and the backend receive
  // the same corrected size.
  _width = std::max(1, width);
  _height = std::max(1, height);
  _engine.Service<Input>().SetScreenSize(_width, _height);
  _backend->Resize(_width, _height);
}

// Can be called repeatedly: a camera is listed once at most, and removing one that is not listed
// does nothing.
void RenderSystem::RegisterCamera(Camera* camera, bool enabled) {
  auto it = std::find(_cameras.begin(), _cameras.end(), camera);
  if (enabled && it == _cameras.end()) _cameras.push_back(camera);
  if (!enabled && it != _cameras.end()) _cameras.erase(it);
}

void RenderSystem::CollectFrame(Frame& frame) {
  frame.width = _width;
  frame.height = _height;
  frame.cameras = Camera::allCameras();
  frame.light = Light::main();
  // Gathered again only when the scenes changed shape; an overlay's colour may change any frame.
  if (!_lists.valid || _lists.epoch != Node::structureEpoch()) {
    // Collect only appends, so the old entries have to go first or each gathering would add them
    // again.
    _lists = SceneLists{};
    // The active scene comes before the persistent one, and this order carries over into the
    // frame's lists.
    for (Node* root : _engine.activeScene().GetRootGameObjects()) _lists.Collect(root);
    for (Node* root : _engine.persistentScene().GetRootGameObjects()) _lists.Collect(root);
    _lists.epoch = Node::structureEpoch();
    _lists.valid = true;
  }
  frame.renderers = _lists.renderers;
  for (ScreenOverlay* o : _lists.overlays)
    if (o->color.a > 0.0f) frame.overlays.push_back({o->sortingOrder, o->color});
  frame.guiBehaviours = _lists.guiBehaviours;
  // Points at the live list instead of copying it, so it must stay filled until Render has
  // returned.
  frame.ui = &_uiDrawList;
  frame.settings = _settings;
  frame.frameIndex = _engine.frameCount();
  frame.qualityLevel = _engine.Service<platform::Quality>().level();
}

void RenderSystem::RenderFrame() {
  if (_backend->gpu() && _drawing) {
    Frame frame;
    CollectFrame(frame);
    _backend->Render(frame);
    // Counted only after drawing, so a count of 0 tells ReadPixels and SaveScreenshot that there
    // is nothing to read yet.
    ++_framesDrawn;
    // A copy, so a listener may add or remove listeners from its callback without upsetting the
    // loop; one removed that way still gets this frame. The wants functions run while _listeners
    // itself is being walked, so they must not change it.
    std::vector<Listener> due;
    for (auto& l : _listeners)
      if (!l.wants || l.wants()) due.push_back(l);
    bool fullRead = false;
    FrameImage full;
    for (auto& l : due) {
      glm::ivec2 size = l.size ? l.size(_width, _height) : glm::ivec2(0);
      FrameImage image;
      image.frame = _framesDrawn;
      // When scaling fails the listener gets the full-size picture instead, so it has to go by the
      // width and height in the image, not by the size it asked for.
      if (size.x > 0 && size.y > 0 && _backend->ReadPixelsScaled(_scaledReadback, size.x, size.y)) {
        image.width = size.x;
        image.height = size.y;
        // The next scaled listener overwrites this buffer, so the pixels hold only during the
        // callback.
        image.rgba = &_scaledReadback;
      } else {
        // Read at most once a frame, however many listeners take the frame as drawn.
        if (!fullRead && _backend->ReadPixels(_readback, full.width, full.height)) full.rgba = &_readback;
        // Set even when the read failed, so it is not tried again this frame; the listeners that
        // needed it are skipped.
        fullRead = true;
        if (!full.rgba) continue;
        image.width = full.width;
        image.height = full.height;
        image.rgba = full.rgba;
      }
      l.fn(image);
    }
  }
  // Outside the condition, so the list is also emptied in frames that draw nothing.
  _uiDrawList.Clear();
}

bool RenderSystem::lastFrameRedrawn() const { return _backend->drewLastFrame(); }

bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!_backend->gpu() || _framesDrawn == 0) return false;
  return _backend->ReadPixels(rgba, width, height);
}

bool RenderSystem::SaveScreenshot(const std::string& file) {
  std::vector<uint8_t> band;
  int w = 0, h = 0;
  // Asking for 0 rows fetches no pixels and serves to learn the frame's width and height.
  if (!_backend->gpu() || _framesDrawn == 0 || !_backend->ReadPixelRows(0, 0, band, w, h) || w <= 0 || h <= 0) {
    Log::Warning("RenderSystem: no frame to save as " + file);
    return false;
  }
  // Read from the top down in bands of rows as the PNG takes them: a full-size copy of a 720 x 1280
  // frame was 3.7 MB on top of everything else at the moment of a screenshot.
  constexpr int BAND_ROWS = 64;
  const size_t rowSize = size_t(w) * 4;
  int bandTop = 0, bandRows = 0;  // the band's rows, counted from the top
  auto rowAt = [&](int y) -> const uint8_t* {
    // The writer asks for rows from the top down, so a row outside the band starts the next one.
    if (y < bandTop || y >= bandTop + bandRows) {
      bandTop = y;
      bandRows = std::min(BAND_ROWS, h - y);
      int width = 0, height = 0;
      // Rows count from the bottom here: with h = 1280, the band from top row 64 starts at 1280 -
      // 64 - 64 = 1152. A frame whose size has changed since the start ends the write by returning
      // null.
      if (!_backend->ReadPixelRows(h - y - bandRows, bandRows, band, width, height) || width != w || height != h ||
          band.size() < rowSize * bandRows)
        return nullptr;
    }
    // In that band, y = 64 gives index 63, the last row stored, which is row 1215 from the bottom.
    return band.data() + size_t(bandTop + bandRows - 1 - y) * rowSize;  // the band's rows go bottom up
  };
  if (!WritePng(file, w, h, rowAt)) {
    Log::Error("RenderSystem: cannot write " + file);
    return false;
  }
  return true;
}

// Without wants the listener is called for each drawn frame, and without size it gets the frame as
// drawn. The returned id is what RemoveFrameListener takes.
int RenderSystem::AddFrameListener(std::function<void(const FrameImage&)> listener, std::function<bool()> wants,
                                   FrameSize size) {
  _listeners.push_back({_nextListener, std::move(listener), std::move(wants), std::move(size)});
  return _nextListener++;
}

void RenderSystem::RemoveFrameListener(int id) {
  std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
}

void RenderSystem::SetFullScreen(bool fullscreen) {
  // Stored here as well as passed on; StartWindow replaces it with the value from its options.
  _fullscreen = fullscreen;
  _backend->SetFullScreen(fullscreen);
}

void RenderSystem::SetVSync(bool on) { _backend->SetVSync(on); }
void* RenderSystem::nativeWindow() const { return _backend->nativeWindow(); }
void RenderSystem::ProcessPlatformEvent(const void* sdlEvent) { _backend->ProcessEvent(sdlEvent); }

glm::vec4 RenderSystem::safeArea() const {
  // A safe area without a positive width and height counts as not set, and the whole screen is
  // returned.
  if (_safeArea.z <= 0 || _safeArea.w <= 0) return {0.0f, 0.0f, float(_width), float(_height)};
  return _safeArea;
}

void RenderSystem::SetCursor(std::shared_ptr<const Texture> texture, glm::vec2 hotspot, CursorMode mode) {
  // Kept whatever the backend does with it, so that StartWindow can hand it to the next one.
  _cursorTexture = std::move(texture);
  _cursorHotspot = hotspot;
  _cursorMode = mode;
  _backend->ApplyCursor(_cursorTexture, _cursorHotspot);
}

// --- Screen and Cursor

int Screen::width() { return RenderSystem::Current().width(); }
int Screen::height() { return RenderSystem::Current().height(); }
glm::vec4 Screen::safeArea() { return RenderSystem::Current().safeArea(); }
void Screen::SetSafeArea(const glm::vec4& rect) { RenderSystem::Current().SetSafeArea(rect); }
bool Screen::fullScreen() { return RenderSystem::Current().fullScreen(); }
void Screen::SetFullScreen(bool fullScreen) { RenderSystem::Current().SetFullScreen(fullScreen); }
// A constant, so sizes derived from it do not vary with the display.
float Screen::dpi() { return 160.0f; }

void Cursor::SetCursor(std::shared_ptr<const Texture> texture, glm::vec2 hotspot, CursorMode mode) {
  RenderSystem::Current().SetCursor(std::move(texture), hotspot, mode);
}
std::shared_ptr<const Texture> Cursor::current() { return RenderSystem::Current().cursorTexture(); }
glm::vec2 Cursor::currentHotspot() { return RenderSystem::Current().cursorHotspot(); }

}  // namespace engine
