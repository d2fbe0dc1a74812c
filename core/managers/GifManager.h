#pragma once
#include <memory>
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Event.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine
namespace gif {
class GifRecorder;
}

namespace ru::tovrik::core {

// Records play as an animated GIF through a recorder on its own object, saves it and announces that it
// is ready to be shared; a blocking window covers the screen while the file is written.
class GifManager final : public engine::Behaviour, public IBaseManager {
 public:
  static constexpr int FRAMES_PER_SECOND = 12;
  static constexpr float BUFFER_SECONDS = 5.0f;
  static constexpr int REPEAT = 0;
  static constexpr int QUALITY = 100;
  static constexpr int FRAMES_PER_COLOR_SAMPLE = 12;
  static constexpr double SHARE_DELAY = 0.1;
  static constexpr const char* WAIT_TERM = "TovrikCore.Gif.Share.Wait";

  engine::Event<> OnGifSavedAndShared;

  // --- designer-set
  std::shared_ptr<engine::Material> Material;
  bool AutoAspect = false;
  int GifWidth = 400;
  int GifHeight = 400;

  // The recorder's frames, or none before the recorder exists.
  std::vector<std::shared_ptr<engine::Texture>> LastGifFrames() const;
  gif::GifRecorder* recorder() const { return _currentRecorder; }
  const std::string& lastSavedGifName() const { return _lastSavedGifName; }

  void StartGif();
  void StopGif();
  void SaveAndShareGif();

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v("Material", Material);
    v("AutoAspect", AutoAspect);
    v("GifWidth", GifWidth);
    v("GifHeight", GifHeight);
  }
  static void Actions(engine::ActionTable<GifManager>& t) {
    t("StartGif", &GifManager::StartGif);
    t("StopGif", &GifManager::StopGif);
    t("SaveAndShareGif", &GifManager::SaveAndShareGif);
  }

 private:
  void OnGifSaved(int id, std::string fileName);
  void OnGifSaveFailed(int id, std::string reason);
  void ShareLastSavedGif();
  void CloseBlockWindow();
  void SendEvent(const std::string& name);

  gif::GifRecorder* _currentRecorder = nullptr;
  std::string _lastSavedGifName;
  bool _subscribed = false;
  bool _sharing = false;  // from SaveAndShareGif until the share completes or the save fails
};

}  // namespace ru::tovrik::core
