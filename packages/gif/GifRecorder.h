#pragma once
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "packages/gif/GifEncoder.h"
#include "packages/gif/GifFrame.h"

namespace engine {
class Asset;
class Node;
class Texture;
}

namespace gif {

// Supplies the frame on screen now (RGBA, rows top to bottom); false when none can be read. Without a
// source the recorder takes the renderer's drawn frames; tests push synthetic frames.
using FrameSource = std::function<bool(GifFrame& out)>;

enum class RecorderState { Idle, Recording, Paused };

// Records the last seconds of play into a ring buffer and saves them as a GIF in the background.
// Captures at the set frame rate on real time, after each frame is drawn; the saved notification is
// raised on the main thread.
class GifRecorder final : public engine::Behaviour {
 public:
  // Sets the capture parameters and empties the buffer. With autoAspect the height follows the
  // source's aspect ratio for the given width. A material's colour tints the captured frames; the camera
  // is kept for the frame source.
  void Setup(engine::Node* camera, std::shared_ptr<engine::Asset> material, bool autoAspect, int width, int height,
             int framesPerSecond, float bufferSeconds, int repeat, int quality, int framesPerColorSample);
  // Starts (or resumes) capturing.
  void Record();
  // Stops capturing; the buffered frames stay.
  void Pause();
  // Encodes the buffered frames on a worker thread into the save folder; returns the save's id (0 when
  // there is nothing to save, which raises OnSaveFailed at once).
  int Save();

  RecorderState state() const { return _state; }
  // The buffered frames, oldest first (unpacked copies: the buffer keeps them packed).
  std::vector<GifFramePtr> Frames() const;
  // The buffered frames as textures (for display in the UI), oldest first.
  std::vector<std::shared_ptr<engine::Texture>> FrameTextures() const;
  int width() const { return _width; }
  int height() const { return _height; }
  int framesPerSecond() const { return _framesPerSecond; }
  size_t capacity() const { return _capacity; }
  engine::Node* camera() const { return _camera; }

  // Raised on the main thread after a save: (id, full path of the written file).
  engine::Event<int, std::string> OnFileSaved;
  // Raised on the main thread when a save failed: (id, reason).
  engine::Event<int, std::string> OnSaveFailed;

  // Folder of saved GIFs; empty: "pictures" in the engine's data folder.
  std::string saveFolder;

  void SetFrameSource(FrameSource source) { _source = std::move(source); }
  static void SetDefaultFrameSource(FrameSource source);
  static FrameSource DefaultFrameSource();

  // Captures one frame now if recording (called after each drawn frame; public for tests).
  void CaptureNow();
  // Raises the notifications of finished saves (called every frame).
  void DeliverFinishedSaves();
  // Waits for running saves (tests; destruction).
  void WaitForSaves();

  ~GifRecorder() override { WaitForSaves(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Finished {
    int id;
    bool ok;
    std::string fileOrError;
  };
  std::string ResolveSaveFolder() const;
  void OnFrameDrawn();
  // True when a frame is due at the capture rate (advances the schedule).
  bool CaptureDue();
  void Push(GifFrame raw);
  // The height of the GIF's frames for a source of that size (the aspect's with autoAspect).
  int FrameHeight(int sourceWidth, int sourceHeight) const;
  void AttachRenderer();
  void DetachRenderer();

  engine::Node* _camera = nullptr;
  std::shared_ptr<engine::Asset> _material;
  bool _autoAspect = false;
  int _width = 400, _height = 400, _framesPerSecond = 12;
  size_t _capacity = 60;
  GifEncodeOptions _encode;
  RecorderState _state = RecorderState::Idle;
  std::deque<PackedFramePtr> _frames;
  double _nextCaptureTime = -1.0;
  FrameSource _source;
  int _frameCallback = 0;
  int _renderListener = 0;
  int _nextSaveId = 0;
  std::vector<std::future<void>> _saves;
  std::mutex _finishedMutex;
  std::vector<Finished> _finished;
};

}  // namespace gif
