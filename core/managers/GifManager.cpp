/*
 * Drives a recorder component through recording, pausing and saving, and reports when a saved
 * replay is ready. SaveAndShareGif opens a blocking window and starts the save; the recorder then
 * answers through OnGifSaved or OnGifSaveFailed. Both paths end by clearing the sharing flag and
 * closing the window. Start must have created the recorder before any of this has an effect.
 */
#include "core/managers/GifManager.h"

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/ui/BlockWindow.h"
#include "core/ui/UiManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "packages/gif/GifRecorder.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::GifManager, "GifManager");

namespace ru::tovrik::core {
namespace {

using Managers::Analytics::AnalyticsEvent;
using Managers::Analytics::AnalyticsManager;
using TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager;
using UI::UiManager;
using UI::Windows::BlockWindow;

template <class T>
T* Manager() {
  // Checking first turns an unregistered manager into null, where GetManager alone would throw;
  // callers then skip that service.
  if (!GameManager::instance || !GameManager::instance->HasManager<T>()) return nullptr;
  return GameManager::instance->GetManager<T>();
}

}  // namespace

void GifManager::Start() { _currentRecorder = node()->AddComponent<gif::GifRecorder>(); }

std::vector<std::shared_ptr<engine::Texture>> GifManager::LastGifFrames() const {
  if (!_currentRecorder) return {};
  return _currentRecorder->FrameTextures();
}

void GifManager::StartGif() {
  if (!_currentRecorder) return;
  engine::Camera* camera = engine::Camera::main();
  // The recorder is set up again on each start, so changed size or material settings apply to the
  // next recording. Without a main camera it gets a null node.
  _currentRecorder->Setup(camera ? camera->node() : nullptr, Material, AutoAspect, GifWidth, GifHeight,
                          FRAMES_PER_SECOND, BUFFER_SECONDS, REPEAT, QUALITY, FRAMES_PER_COLOR_SAMPLE);
  _currentRecorder->Record();
}

void GifManager::StopGif() {
  if (_currentRecorder) _currentRecorder->Pause();
}

void GifManager::SendEvent(const std::string& name) {
  if (auto* analytics = Manager<AnalyticsManager>()) analytics->SendEvent(AnalyticsEvent(name, std::nullopt));
}

void GifManager::SaveAndShareGif() {
  if (!_currentRecorder) {
    engine::Log::Warning("GifManager: no recorder yet");
    return;
  }
  // A second share while one is saving (a double tap) is ignored: it would open a second blocking window.
  if (_sharing) return;
  _sharing = true;
  SendEvent("share:replay:started");
  // One subscription for every save: each save then completes once.
  if (!_subscribed) {
    _currentRecorder->OnFileSaved.Add(this, &GifManager::OnGifSaved);
    _currentRecorder->OnSaveFailed.Add(this, &GifManager::OnGifSaveFailed);
    _subscribed = true;
  }
  // The window is optional: without a UI manager, or if no window opens, the save still goes
  // ahead. Without a localization manager the raw term is shown as text.
  if (auto* ui = Manager<UiManager>()) {
    if (engine::Node* window = ui->OpenWindow<BlockWindow>(-1)) {
      std::string text = WAIT_TERM;
      if (auto* localization = Manager<LocalizationManager>()) text = localization->GetTranslation(WAIT_TERM);
      if (auto* block = window->GetComponent<BlockWindow>()) block->SetDescriptionText(text);
    }
  }
  // Saving starts last, so the handlers are subscribed and the window is up before the recorder
  // can report a result.
  _currentRecorder->Save();
}

void GifManager::OnGifSaved(int id, std::string fileName) {
  _lastSavedGifName = std::move(fileName);
  // The sharing flag stays set during this delay, so another share request is still ignored until
  // ShareLastSavedGif runs.
  Invoke("ShareLastSavedGif", SHARE_DELAY, [this] { ShareLastSavedGif(); });
}

void GifManager::OnGifSaveFailed(int id, std::string reason) {
  // Without this the blocking window would stay up for good.
  engine::Log::Error("GifManager: the replay could not be saved: " + reason);
  _sharing = false;
  CloseBlockWindow();
}

void GifManager::ShareLastSavedGif() {
  _sharing = false;
  OnGifSavedAndShared.Raise();
  CloseBlockWindow();
  SendEvent("share:replay:completed");
}

void GifManager::CloseBlockWindow() {
  // The window may never have been opened, so it is closed only if the UI manager has it.
  if (auto* ui = Manager<UiManager>(); ui && ui->HasWindow<BlockWindow>()) ui->CloseWindow<BlockWindow>();
}

}  // namespace ru::tovrik::core
