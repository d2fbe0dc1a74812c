/*
 * Runs one attempt at a level in the game scene. Init places the level, finds the hero and the
 * optional skin figure, and subscribes to their exits and deaths; Release undoes those
 * subscriptions. Exits lead to CompleteLevel, which reports the win, opens a window and advances
 * the stored level index. A death or the restart button leads through RestartLevel and
 * RestartScene, where a rate-us prompt or an interstitial may come before the reload. The level,
 * hero and skin pointers are shared by all these steps and may be null after an early return from
 * Init.
 */
#include "game/SampleSceneManager.h"

#include <algorithm>
#include <cctype>

#include "core/data/Constants.h"
#include "core/data/TimeUtils.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/Integrations/VantorIntegrationManager.h"
#include "core/managers/ScenesManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/managers/Vibro/VibroManager.h"
#include "core/ui/UiManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/ShopManager.h"
#include "game/core/Character.h"
#include "game/core/LevelButton.h"
#include "game/data/GameDynamicDataContainer.h"
#include "game/data/GameStaticDataContainer.h"
#include "game/data/RateUsShowTimeConstants.h"
#include "game/ui/LevelsProgressPanel.h"
#include "game/ui/RateUsWindow.h"
#include "game/ui/SkinNotSavedWindow.h"
#include "game/ui/SkinSavedWindow.h"
#include "game/ui/WinWindow.h"
#include "packages/camera_rig/CameraTargetGroup.h"
#include "publisher/OstrelSDKManager.h"

namespace ru::tovrik::game {

using ::ru::tovrik::core::GameManager;
using ::ru::tovrik::core::Constants::MusicType;
using ::ru::tovrik::core::Constants::SoundType;
using ::ru::tovrik::core::Managers::ScenesManager;
using ::ru::tovrik::core::Managers::Sound::SoundManager;
using ::ru::tovrik::core::Managers::Ads::AdsManager;
using ::ru::tovrik::core::Managers::Ads::BannerPlacementType;
using ::ru::tovrik::core::Managers::Integrations::VantorIntegrationManager;
using ::ru::tovrik::core::Managers::Vibro::VibroManager;
using ::ru::tovrik::core::Managers::Vibro::VibroType;
using ::ru::tovrik::core::UI::UiManager;
using ::ru::tovrik::core::Utils::SceneObjectUtils;
using Data::GameDynamicDataContainer;
using Data::GameStaticDataContainer;

namespace {
// Needs GameManager::instance to be set already; the pointer is used without a check, and so are
// most results of this helper.
template <class T>
T* Manager() {
  return GameManager::instance->GetManager<T>();
}
GameDynamicDataContainer& Dynamic() { return *Manager<GameDynamicDataContainer>(); }
GameStaticDataContainer& Static() { return *Manager<GameStaticDataContainer>(); }

// Takes the name by value to lower it in place. The unsigned char parameter matters because
// std::tolower is undefined for negative char values.
bool ContainsCharacterIgnoringCase(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name.find("character") != std::string::npos;
}

// Gives null both when the path is absent and when the node has no Button, so callers can skip
// wiring a button that the scene lacks.
engine::Button* ButtonAt(const std::string& path) {
  engine::Node* node = SceneObjectUtils::FindDescendentByPathOnRoot(path);
  return node ? node->GetComponent<engine::Button>() : nullptr;
}
}  // namespace

// Returns an empty string when no skin is set, so win and failure reports can still be sent.
std::string SampleSceneManager::SkinName() const {
  auto skin = Dynamic().God().SkinResourceStaticData();
  return skin ? skin->Ident : std::string();
}

void SampleSceneManager::Init() {
  // Rearms OnDead, which ignores every death while this flag is set.
  _attemptFailed = false;
  auto* ads = Manager<AdsManager>();
  if (!ads->InterstitialDisabled()) {
    // Subscribed before the banner is requested, so a banner that loads immediately is still
    // reported.
    ads->OnBannerLoaded.Add(this, &SampleSceneManager::OnBannerShown);
    ads->ShowBanner(BannerPlacementType::Bottom);
  }
  auto& dynamic = Dynamic();
  dynamic.Temp.CurrentLevelCompleted = false;
  // Inactive is the starting point; it becomes Active below only if the level has a skin figure
  // and there is a skin left to give.
  dynamic.Temp.CurrentSkinStatus = Data::SkinStatus::Inactive;

  _levelContainer = SceneObjectUtils::FindDescendentByPathOnRoot("LevelContainer");
  _level = nullptr;
  _character = nullptr;
  _skin = nullptr;
  if (!_levelContainer) {
    engine::Log::Error("SampleSceneManager: the scene has no \"LevelContainer\"");
    return;
  }
  if (_levelContainer->childCount() > 0) {
    _level = _levelContainer->GetChild(0);  // a level placed by hand is played unchanged
  } else {
    // A missing level record, a record without a template and a failed instantiation all leave
    // _level null and end in the same error below.
    auto levelData = Static().GetLevelByIndex(dynamic.God().CurrentLevelIndex());
    if (levelData && levelData->LevelTemplate) _level = engine::Instantiate(*levelData->LevelTemplate, _levelContainer.Get());
    if (!_level) {
      engine::Log::Error("SampleSceneManager: the level for index " + std::to_string(dynamic.God().CurrentLevelIndex()) +
                         " could not be placed");
      return;
    }
  }

  // Enemies are skipped, and if several figures fit the same role, the last one found is kept.
  for (Character* c : _level->GetComponentsInChildren<Character>()) {
    if (c->IsEnemy) continue;
    if (c->IsSkin) _skin = c;
    else _character = c;
  }
  if (!_character) {
    engine::Log::Error("SampleSceneManager: the level \"" + _level->name + "\" has no hero");
    return;
  }
  _character->OnDead.Add(this, &SampleSceneManager::OnDead);
  _character->OnExit.Add(this, &SampleSceneManager::OnExit);
  _character->SetSkinResourceStaticData(dynamic.God().SkinResourceStaticData());

  // A skin figure takes part only when the shop has a next skin to offer. Otherwise it is hidden
  // and _skin is cleared, so CompleteLevel waits for the hero alone and the status stays Inactive.
  if (_skin) {
    auto next = Manager<ShopManager>()->GetNextSkin(Data::SkinType::Skin);
    if (next) {
      _skin->SetSkinResourceStaticData(next);
      _skin->OnExit.Add(this, &SampleSceneManager::OnSkinExit);
      _skin->OnDead.Add(this, &SampleSceneManager::OnDead);
      dynamic.Temp.CurrentSkinStatus = Data::SkinStatus::Active;
    } else {
      engine::Node* bearer = _skin->node();
      engine::Node* parent = bearer->parent();
      // Hides the whole wrapper when the parent looks like one by name: under a parent called
      // "SkinCharacter" the parent goes, under "Platforms" only the figure itself does.
      if (parent && ContainsCharacterIgnoringCase(parent->name)) parent->SetActive(false);
      else bearer->SetActive(false);
      _skin = nullptr;
    }
  }

  // The windows a win can open are built now, while the level loads: the win only switches one on.
  auto* windows = Manager<UiManager>();
  // Uses the same condition that decides the skin status, so the prepared windows match the ones
  // CompleteLevel can open.
  if (_skin) {
    windows->PrepareWindow<ui::SkinSavedWindow>();
    windows->PrepareWindow<ui::SkinNotSavedWindow>();
  } else {
    windows->PrepareWindow<ui::WinWindow>();
  }

  if (auto* restart = ButtonAt("RestartButton")) restart->onClick.Add(this, &SampleSceneManager::OnRestartButtonClick);
  if (auto* shop = ButtonAt("ShopButton")) shop->onClick.Add(this, &SampleSceneManager::OnShopButtonClick);
  if (engine::Node* panel = SceneObjectUtils::FindDescendentByPathOnRoot("LevelsProgressPanel"))
    if (auto* progress = panel->GetComponent<ui::LevelsProgressPanel>()) progress->SetEnabled(true);

  UpdateLevelBounds();

  // Coming back from the shop continues the same level, so it is not reported as a new start.
  if (Manager<ScenesManager>()->GetPreviousState() != "ShopScene")
    Manager<VantorIntegrationManager>()->LevelStart(dynamic.God().CurrentLevelIndex());

  // The level's theme; the freshly loaded scene wears palette 0, so the swap below starts from there.
  if (auto theme = Static().GameParams.ColorPresetForLevel(dynamic.God().CurrentLevelIndex());
      theme && theme != dynamic.GameParams.CurrentColorPreset() && Static().GameParams.LevelsPerColorPreset > 0) {
    dynamic.GameParams.SetCurrentColorPreset(theme);
    // A null previous preset makes UpdateColorPreset compare against the first palette.
    dynamic.GameParams.SetPreviousColorPreset(nullptr);
  }
  // Subscribed after the theme is chosen; the direct call that follows applies it even if no
  // change is ever announced.
  dynamic.GameParams.OnChanged.Add(this, &SampleSceneManager::OnParamsChanged);
  OnParamsChanged();
  if (auto* sound = SoundManager::Find()) sound->PlayMusic(MusicType::Main);
}

void SampleSceneManager::UpdateLevelBounds() {
  engine::Node* rigNode = SceneObjectUtils::FindDescendentByPathOnRoot("CameraTargetGroup");
  auto* group = rigNode ? rigNode->GetComponent<camera_rig::CameraTargetGroup>() : nullptr;
  if (!group || !_level) return;
  if (engine::Node* bounds = SceneObjectUtils::FindDescendent(_level.Get(), "LevelBounds")) {
    // Walks from the end so that a removal does not shift the entries still to visit. With three
    // targets i takes 2, 1 and 0, and testing before the decrement stops the unsigned index from
    // wrapping.
    for (size_t i = group->m_Targets.size(); i-- > 0;) group->RemoveMember(group->m_Targets[i].target.Get());
    for (engine::Node* child : bounds->children()) group->AddMember(child, 1.0f, 0.0f);
  }
  // Level buttons join the group whether or not the level has "LevelBounds"; without it, the
  // existing targets stay too.
  for (LevelButton* button : _level->GetComponentsInChildren<LevelButton>()) group->AddMember(button->node(), 1.0f, 0.35f);
}

void SampleSceneManager::OnParamsChanged() {
  if (engine::Node* ui = SceneObjectUtils::FindDescendentByPathOnRoot("MainUi")) ui->SetActive(Dynamic().GameParams.ShowUi());
  UpdateColorPreset();
}

// Recolours by replacement: a renderer changes only if it wears a material of the previous preset,
// so anything with its own material is left alone. This makes the choice of "from" as important as
// "to".
void SampleSceneManager::UpdateColorPreset() {
  auto& params = Dynamic().GameParams;
  auto to = params.CurrentColorPreset();
  if (!to) return;
  auto from = params.PreviousColorPreset();
  if (!from) {
    const auto& presets = Static().GameParams.ColorPresets;
    if (presets.empty()) return;
    from = presets[0];
  }
  if (engine::Node* ground = SceneObjectUtils::FindDescendentByPathOnRoot("Ground")) {
    for (auto* renderer : ground->GetComponents<engine::Renderer>())
      if (renderer->sharedMaterial() == from->GroundMaterial) renderer->SetSharedMaterial(to->GroundMaterial);
  }
  // A sky colour with zero alpha means the preset leaves both camera colours as they are.
  if (to->SkyColor.a > 0.0f) {
    if (auto* camera = engine::Camera::main()) {
      camera->backgroundColor = to->SkyColor;
      camera->backgroundTopColor = to->SkyTopColor;
    }
  }
  // The ground and sky above do not depend on the level, so they are updated even when none was
  // placed.
  if (!_level) return;
  const std::pair<std::shared_ptr<engine::Material> Data::ColorPreset::*, const char*> slots[] = {
      {&Data::ColorPreset::PlatformMaterial, "Platform"}, {&Data::ColorPreset::Spikes, "Spikes"},
      {&Data::ColorPreset::SignMaterial, "Sign"},         {&Data::ColorPreset::TrampolineCenter, "TrampolineCenter"},
      {&Data::ColorPreset::TrampolineRadius, "TrampolineRadius"}};
  for (auto* renderer : _level->GetComponentsInChildren<engine::Renderer>()) {
    for (auto& [slot, name] : slots) {
      // The null test keeps a renderer without a material from matching an empty slot in the old
      // preset.
      if (renderer->sharedMaterial() && renderer->sharedMaterial() == (*from).*slot) {
        renderer->SetSharedMaterial((*to).*slot);
        // One swap per renderer: if the new platform material were also the old spikes material,
        // going on would replace it a second time.
        break;
      }
    }
  }
}

void SampleSceneManager::OnDead() {
  // The first death ends the attempt: one restart, one failure report, however many figures die (two
  // restarts reloaded twice, reported twice and opened a due rate-us prompt twice). Release cancels a
  // restart that has not fired when the scene goes.
  if (_attemptFailed) return;
  _attemptFailed = true;
  // The name is the key that Release uses to cancel this call, so the two strings must stay the
  // same.
  Invoke("RestartLevel", Static().GameParams.DelayBeforeRestartLevel, [this] { RestartLevel(); });
  Manager<VibroManager>()->Vibrate(VibroType::NotificationError);
}

void SampleSceneManager::OnExit() { CompleteLevel(); }

void SampleSceneManager::OnSkinExit() {
  // The status must be set before CompleteLevel, which picks the window from it.
  Dynamic().Temp.CurrentSkinStatus = Data::SkinStatus::Collected;
  SoundManager::TryPlay(SoundType::SkinRescued);
  CompleteLevel();
}

// Called on each exit, but goes on only once the hero and any active skin figure are both out. If
// the hero leaves first, that call returns at the skin check and the skin's own exit finishes the
// level.
void SampleSceneManager::CompleteLevel() {
  if (!_character || !_character->HasExit()) return;
  if (_skin && !_skin->HasExit()) return;
  auto& dynamic = Dynamic();
  auto& god = dynamic.God();
  // Reported before the index moves on: winning at index 4 reports 4, then stores 5.
  Manager<VantorIntegrationManager>()->LevelComplete(god.CurrentLevelIndex(), SkinName());
  // From here on, a late death cannot start a restart and another exit cannot complete the level
  // twice.
  UnsubscribeCharacters();
  SoundManager::TryPlay(SoundType::Win);
  auto* ui = Manager<UiManager>();
  switch (dynamic.Temp.CurrentSkinStatus) {
    case Data::SkinStatus::Collected: ui->OpenWindow<ui::SkinSavedWindow>(-1); break;
    case Data::SkinStatus::Active: ui->OpenWindow<ui::SkinNotSavedWindow>(-1); break;
    case Data::SkinStatus::Inactive: ui->OpenWindow<ui::WinWindow>(-1); break;
  }
  god.SetCurrentLevelIndex(god.CurrentLevelIndex() + 1);
  dynamic.Temp.CurrentLevelCompleted = true;
  // The first win after this marker turns it into a real due time: with the clock at 1000 and a
  // delay of 300, 1300 is stored, and RestartScene compares against that.
  if (god.RateUsShowTime() == Data::RateUsShowTimeConstants::WAIT_FOR_WIN_AND_UPDATE_TIME)
    god.SetRateUsShowTime(int32_t(::ru::tovrik::core::Utils::TimeUtils::EpochNow()) + Static().GameParams.RateUsDelay);
}

// Runs after a win and again from Release; the null checks cover an Init that stopped before
// finding the figures.
void SampleSceneManager::UnsubscribeCharacters() {
  if (_character) {
    _character->OnExit.Remove(this, &SampleSceneManager::OnExit);
    _character->OnDead.Remove(this, &SampleSceneManager::OnDead);
  }
  if (_skin) {
    _skin->OnExit.Remove(this, &SampleSceneManager::OnSkinExit);
    _skin->OnDead.Remove(this, &SampleSceneManager::OnDead);
  }
}

// Shared by the delayed restart after a death and the restart button, so a manual restart is also
// reported as a failed level.
void SampleSceneManager::RestartLevel() {
  auto& dynamic = Dynamic();
  Manager<VantorIntegrationManager>()->LevelFail(dynamic.God().CurrentLevelIndex(), SkinName());
  dynamic.GameParams.SetPreviousColorPreset(nullptr);
  RestartScene();
}

void SampleSceneManager::RestartScene() {
  // The music holds while a full-screen video plays; the SDK's answer releases it.
  if (auto* sdk = publisher::OstrelSDKManager::Instance())
    sdk->ShowFullReward("", [] { if (auto* sound = SoundManager::Find()) sound->ResumeMusic(); },
                        [] { if (auto* sound = SoundManager::Find()) sound->PauseMusic(); });
  auto& god = Dynamic().God();
  const auto& params = Static().GameParams;
  // A negative minimum level or a negative stored time turns the prompt off. With a minimum of 3
  // and a due time of 1300, level index 3 prompts at 1300 but not at 1299. Opening the window
  // returns without reloading the scene.
  if (params.MinLevelIndexToShowRateUs >= 0 && god.RateUsShowTime() >= 0 &&
      god.CurrentLevelIndex() >= params.MinLevelIndexToShowRateUs &&
      int64_t(::ru::tovrik::core::Utils::TimeUtils::EpochNow()) >= int64_t(god.RateUsShowTime())) {
    Manager<UiManager>()->OpenWindow<ui::RateUsWindow>(-1);
    return;
  }
  CheckInterstitial();
}

void SampleSceneManager::CheckInterstitial() {
  auto* ads = Manager<AdsManager>();
  auto* events = Manager<VantorIntegrationManager>();
  // Subscribed before the show call so that an immediate answer is not lost; the path without an
  // ad removes it again before reloading.
  ads->OnInterstitialShown.Add(this, &SampleSceneManager::OnInterstitialShown);
  if (Dynamic().God().CurrentLevelIndex() >= Static().GameParams.MinLevelIndexToShowAds && ads->CanShowInterstitial()) {
    events->InterstitialAvailable();
    events->InterstitialShow();
    ads->ShowInterstitial();
    return;
  }
  ads->OnInterstitialShown.Remove(this, &SampleSceneManager::OnInterstitialShown);
  events->InterstitialNotAvailable();
  RestartSceneForce();
}

// Handles one answer only: it unsubscribes first, then reports and carries on with the reload that
// CheckInterstitial put off.
void SampleSceneManager::OnInterstitialShown() {
  Manager<AdsManager>()->OnInterstitialShown.Remove(this, &SampleSceneManager::OnInterstitialShown);
  Manager<VantorIntegrationManager>()->InterstitialShown();
  RestartSceneForce();
}

void SampleSceneManager::RestartSceneForce() {
  Manager<AdsManager>()->HideBanners();
  Manager<ScenesManager>()->SwitchToScene("SampleScene", true);
}

void SampleSceneManager::OnBannerShown() { Manager<VantorIntegrationManager>()->BannerShown(); }

void SampleSceneManager::OnRestartButtonClick() {
  SoundManager::TryPlay(SoundType::ButtonClick);
  // Turns off input on the main UI first, so a second tap cannot start another restart while this
  // one is under way.
  DisableMainMenu();
  RestartLevel();
}

void SampleSceneManager::OnShopButtonClick() {
  SoundManager::TryPlay(SoundType::ButtonClick);
  DisableMainMenu();
  Manager<ScenesManager>()->SwitchToScene("ShopScene", false);
}

// Disables only the raycaster, so the menu stays visible but its buttons stop receiving taps.
void SampleSceneManager::DisableMainMenu() {
  if (engine::Node* ui = SceneObjectUtils::FindDescendentByPathOnRoot("MainUi"))
    if (auto* raycaster = ui->GetComponent<engine::GraphicRaycaster>()) raycaster->SetEnabled(false);
}

// Unsubscribing needs the figure pointers, so they are cleared last. The ad and parameter events
// belong to other managers, and a handler left on them would act on a level that is gone.
void SampleSceneManager::Release() {
  UnsubscribeCharacters();
  // The attempt is over: a restart still pending from a death would reload the fresh scene and report a
  // failure that never happened.
  CancelInvoke("RestartLevel");
  auto* ads = Manager<AdsManager>();
  ads->HideBanners();
  ads->OnBannerLoaded.Remove(this, &SampleSceneManager::OnBannerShown);
  ads->OnInterstitialShown.Remove(this, &SampleSceneManager::OnInterstitialShown);
  Dynamic().GameParams.OnChanged.Remove(this, &SampleSceneManager::OnParamsChanged);
  _character = nullptr;
  _skin = nullptr;
  _level = nullptr;
}

}  // namespace ru::tovrik::game

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SampleSceneManager, "SampleSceneManager");
