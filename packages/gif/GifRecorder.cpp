/*
 * Captures frames at a fixed rate into a bounded queue of packed frames and encodes them to GIF
 * files on worker threads. Frames come either from a renderer listener that Record attaches or
 * from a frame source polled at the end of each frame; both routes end in Push, which scales,
 * tints, packs and drops the oldest. Save hands the worker its own list of frame pointers, so
 * recording can go on meanwhile. The worker leaves its result under _finishedMutex, and the
 * end-of-frame callback raises the events. Setup leaves the recorder paused, so Record has to
 * follow it.
 */
#include "packages/gif/GifRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

ENGINE_REGISTER_COMPONENT(gif::GifRecorder, "GifRecorder");

namespace gif {
namespace {

// Guards the default source that all recorders share. The getter returns a copy, so the source
// itself runs outside the lock.
std::mutex gDefaultSourceMutex;
FrameSource gDefaultSource;

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

void GifRecorder::SetDefaultFrameSource(FrameSource source) {
  std::lock_guard lock(gDefaultSourceMutex);
  gDefaultSource = std::move(source);
}

FrameSource GifRecorder::DefaultFrameSource() {
  std::lock_guard lock(gDefaultSourceMutex);
  return gDefaultSource;
}

void GifRecorder::Setup(engine::Node* camera, std::shared_ptr<engine::Asset> material, bool autoAspect, int width,
                        int height, int framesPerSecond, float bufferSeconds, int repeat, int quality,
                        int framesPerColorSample) {
  _camera = camera;
  _material = std::move(material);
  _autoAspect = autoAspect;
  _width = std::max(1, width);
  _height = std::max(1, height);
  _framesPerSecond = std::max(1, framesPerSecond);
  // 12 frames per second over 5 seconds gives 60 frames; a zero or negative duration still leaves
  // room for one.
  _capacity = size_t(std::max(1L, std::lround(double(_framesPerSecond) * std::max(0.0f, bufferSeconds))));
  _encode.framesPerSecond = _framesPerSecond;
  _encode.repeat = repeat;
  _encode.quality = quality;
  _encode.framesPerColorSample = framesPerColorSample;
  _frames.clear();
  _nextCaptureTime = -1.0;
  _state = RecorderState::Paused;
}

void GifRecorder::Record() {
  _state = RecorderState::Recording;
  // A negative time means there is no schedule yet, so the first frame after a start or resume is
  // captured at once.
  _nextCaptureTime = -1.0;
  // The renderer is used only when there is neither an own nor a default source at this moment.
  // While its listener is attached, OnFrameDrawn polls no source.
  if (!_source && !DefaultFrameSource()) AttachRenderer();
}

void GifRecorder::Pause() {
  if (_state == RecorderState::Recording) _state = RecorderState::Paused;
  DetachRenderer();
}

void GifRecorder::AttachRenderer() {
  auto* renderer = engine::RenderSystem::TryCurrent();
  // A nonzero id means a listener is already attached, so calling Record twice does not register a
  // second one.
  if (!renderer || _renderListener != 0) return;
  // The renderer reads frames back only while someone listens: listen only while recording.
  _renderListener = renderer->AddFrameListener([this](const engine::FrameImage& image) {
    // CaptureDue comes last because it advances the schedule: an image turned away by the earlier
    // tests does not use up a capture slot.
    if (_state != RecorderState::Recording || !image.rgba || !CaptureDue()) return;
    GifFrame raw;
    raw.width = image.width;
    raw.height = image.height;
    raw.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    // The row copy below would read past the end of a buffer shorter than its stated dimensions.
    if (image.rgba->size() < raw.rgba.size()) return;
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)  // the renderer's rows go bottom up
      std::copy_n(image.rgba->data() + size_t(image.height - 1 - y) * row, row, raw.rgba.data() + size_t(y) * row);
    Push(std::move(raw));
  }, [this] {
    // Only frames a capture is due for are read back.
    return _state == RecorderState::Recording &&
           (_nextCaptureTime < 0.0 || engine::Time::unscaledTime() + 1e-6 >= _nextCaptureTime);
  }, [this](int width, int height) {
    // The GPU scales the frame to the GIF's size: only that is read back and kept.
    return glm::ivec2(_width, FrameHeight(width, height));
  });
}

void GifRecorder::DetachRenderer() {
  if (_renderListener == 0) return;
  // If the render system has gone first there is nothing to remove the listener from, but the id
  // is still cleared so that a later Record can attach again.
  if (auto* renderer = engine::RenderSystem::TryCurrent()) renderer->RemoveFrameListener(_renderListener);
  _renderListener = 0;
}

void GifRecorder::OnEnable() {
  if (_frameCallback == 0)
    _frameCallback = engine::Engine::Current().AddPhaseCallback(engine::FramePhase::EndOfFrame, 0, [this] { OnFrameDrawn(); });
}

// Without the callback, saves still run to their end, but their events wait until the recorder is
// enabled again or DeliverFinishedSaves is called.
void GifRecorder::OnDisable() {
  if (_frameCallback != 0) {
    engine::Engine::Current().RemovePhaseCallback(_frameCallback);
    _frameCallback = 0;
  }
}

void GifRecorder::OnDestroy() {
  OnDisable();
  DetachRenderer();
  // The workers write to _finished and lock _finishedMutex through this object, so it must outlive
  // them; this blocks until the last encode is done.
  WaitForSaves();
}

void GifRecorder::OnFrameDrawn() {
  // Runs before the state test, so saves are also announced while recording is paused.
  DeliverFinishedSaves();
  // With a listener attached the renderer delivers the frames itself, and polling here too would
  // compete for the same schedule.
  if (_state != RecorderState::Recording || _renderListener != 0) return;
  if (CaptureDue()) CaptureNow();
}

bool GifRecorder::CaptureDue() {
  double now = engine::Time::unscaledTime();
  // The small tolerance keeps a rounding error in the clock from delaying a due capture by a whole
  // drawn frame.
  if (_nextCaptureTime >= 0.0 && now + 1e-6 < _nextCaptureTime) return false;
  // At 12 frames per second the interval is about 0.083 s. A capture due at 1.000 but made at
  // 1.010 sets the next to 1.083, so lateness does not add up; made at 1.200, it sets the next to
  // 1.283.
  double interval = 1.0 / _framesPerSecond;
  // Keep the average rate; after a long hitch start afresh instead of catching up.
  _nextCaptureTime = (_nextCaptureTime < 0.0 || now - _nextCaptureTime > interval) ? now + interval
                                                                                   : _nextCaptureTime + interval;
  return true;
}

void GifRecorder::CaptureNow() {
  if (_state != RecorderState::Recording) return;
  // The recorder's own source takes precedence over the shared default.
  FrameSource source = _source ? _source : DefaultFrameSource();
  if (!source) return;
  GifFrame raw;
  if (!source(raw)) return;
  Push(std::move(raw));
}

int GifRecorder::FrameHeight(int sourceWidth, int sourceHeight) const {
  if (!_autoAspect || sourceWidth <= 0 || sourceHeight <= 0) return _height;
  // With a width of 400, a 1920 x 1080 source gives 400 * 1080 / 1920 = 225. Very wide sources
  // still get one row.
  return std::max(1, int(std::lround(double(_width) * sourceHeight / sourceWidth)));
}

void GifRecorder::Push(GifFrame raw) {
  if (!raw.Valid()) return;
  int height = FrameHeight(raw.width, raw.height);
  // Keeps height() in step with the latest captured frame when the aspect decides.
  if (_autoAspect) _height = height;
  // A frame already of the target size, which is what the renderer's listener asks for, is moved
  // through without resampling.
  GifFrame frame = raw.width == _width && raw.height == height ? std::move(raw) : ScaleFrame(raw, _width, height);
  // The material's colour tints the captured picture (a white material leaves it as drawn).
  if (auto material = std::dynamic_pointer_cast<engine::Material>(_material); material && material->color != glm::vec4(1.0f)) {
    // Clamping to 0..1 keeps each product within a byte: 200 with a tint of 0.5 becomes 100, and
    // no channel can wrap. The tint's alpha is not applied.
    const glm::vec4 tint = glm::clamp(material->color, glm::vec4(0.0f), glm::vec4(1.0f));
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
      for (int c = 0; c < 3; ++c) frame.rgba[i + c] = uint8_t(std::lround(frame.rgba[i + c] * tint[c]));
  }
  auto packed = PackedFrame::Pack(frame);
  if (!packed) {
    engine::Log::Warning("GifRecorder: out of memory packing a frame; the frame is skipped");
    return;
  }
  _frames.push_back(std::move(packed));
  while (_frames.size() > _capacity) _frames.pop_front();
}

std::vector<GifFramePtr> GifRecorder::Frames() const {
  std::vector<GifFramePtr> out;
  // Each frame is unpacked in full: 60 frames of 400 x 400 take 60 * 640,000 bytes, about 38 MB,
  // so callers should not hold the result for long.
  for (const auto& packed : _frames) out.push_back(std::make_shared<GifFrame>(packed->Unpack()));
  return out;
}

std::vector<std::shared_ptr<engine::Texture>> GifRecorder::FrameTextures() const {
  std::vector<std::shared_ptr<engine::Texture>> out;
  for (const auto& packed : _frames) {
    GifFramePtr frame = std::make_shared<GifFrame>(packed->Unpack());
    // Textures take their rows bottom first, the reverse of GifFrame's order.
    std::vector<uint8_t> bottomUp(frame->rgba.size());
    const size_t row = size_t(frame->width) * 4;
    for (int y = 0; y < frame->height; ++y)
      std::copy_n(frame->rgba.data() + size_t(y) * row, row, bottomUp.data() + size_t(frame->height - 1 - y) * row);
    auto texture = std::make_shared<engine::Texture>();
    texture->SetPixels(frame->width, frame->height, std::move(bottomUp));
    out.push_back(std::move(texture));
  }
  return out;
}

std::string GifRecorder::ResolveSaveFolder() const {
  if (!saveFolder.empty()) return saveFolder;
  // The per-user pictures folder when the engine runs on the per-user data folder, else "pictures"
  // below the engine's own data folder (tests, --data-dir).
  auto user = engine::platform::Paths::ForUser();
  auto* engine = engine::Engine::TryCurrent();
  if (!engine || engine->dataDir().empty() || engine->dataDir() == user.data) return user.pictures;
  return engine::platform::Paths::ForUser(engine->dataDir()).pictures;
}

int GifRecorder::Save() {
  // Ids start at 1, which leaves 0 free to mean that no save was started. An empty buffer uses up
  // an id too, the one passed to OnSaveFailed.
  int id = ++_nextSaveId;
  // Copies pointers, not pixels. Packed frames are const, and the shared ownership keeps them
  // alive for the worker when Push drops them from the queue.
  std::vector<PackedFramePtr> frames(_frames.begin(), _frames.end());
  if (frames.empty()) {
    engine::Log::Warning("GifRecorder: nothing recorded to save");
    OnSaveFailed.Raise(id, "nothing recorded");
    return 0;
  }
  // The id keeps two saves of this recorder within the same second from sharing a file name.
  std::string file = ResolveSaveFolder() + "/tovrik-" + TimeStamp() + "-" + std::to_string(id) + ".gif";
  GifEncodeOptions options = _encode;
  // The future has to be stored: one returned by std::async waits for its task when destroyed, so
  // dropping it would make Save block for the whole encode. The options are copied so that a later
  // Setup cannot change them midway.
  _saves.push_back(std::async(std::launch::async, [this, id, file, options, frames = std::move(frames)]() mutable {
    std::string error;
    bool ok = EncodeGif(std::move(frames), file, options, error);
    std::lock_guard lock(_finishedMutex);
    _finished.push_back({id, ok, ok ? file : error});
  }));
  return id;
}

void GifRecorder::DeliverFinishedSaves() {
  std::vector<Finished> done;
  {
    // Only the swap happens under the lock. The handlers run after it, so they hold up no worker
    // and may call this method again without a deadlock.
    std::lock_guard lock(_finishedMutex);
    done.swap(_finished);
  }
  // A zero wait merely polls. A worker posts its result shortly before its future becomes ready,
  // so an entry may stay here until a later call although its event is raised now.
  std::erase_if(_saves, [](std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  for (auto& d : done) {
    if (d.ok) {
      engine::Log::Info("GifRecorder: saved " + d.fileOrError);
      OnFileSaved.Raise(d.id, d.fileOrError);
    } else {
      engine::Log::Error("GifRecorder: save failed: " + d.fileOrError);
      OnSaveFailed.Raise(d.id, d.fileOrError);
    }
  }
}

// Only waits: the results stay in _finished until DeliverFinishedSaves raises them.
void GifRecorder::WaitForSaves() {
  for (auto& f : _saves)
    if (f.valid()) f.wait();
}

}  // namespace gif
