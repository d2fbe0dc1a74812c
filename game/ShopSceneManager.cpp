/*
 * Runs the shop scene between Init and Release. Init shows the banner, finds the figure to dress,
 * opens the window and subscribes to the user record; from then on each data change passes through
 * OnUserDataChanged to the figure's Character component. Release takes down the banner and both
 * subscriptions.
 */
#include "game/ShopSceneManager.h"

#include "core/data/Constants.h"
#include "core/managers/Ads/AdsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/Integrations/VantorIntegrationManager.h"
#include "core/managers/Sound/SoundManager.h"
#include "core/ui/UiManager.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/scene/Scene.h"
#include "game/core/Character.h"
#include "game/ui/ShopWindow.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ShopSceneManager, "ShopSceneManager");

namespace ru::tovrik::game {

using ::ru::tovrik::core::Managers::Ads::AdsManager;
using ::ru::tovrik::core::Managers::Ads::BannerPlacementType;
using ::ru::tovrik::core::Managers::Integrations::VantorIntegrationManager;
using ::ru::tovrik::core::UI::UiManager;
using ui::Manager;

void ShopSceneManager::Init() {
  auto* ads = Manager<AdsManager>();
  if (!ads->InterstitialDisabled()) {
    // Subscribed before ShowBanner, so a banner that loads during that call is still reported.
    ads->OnBannerLoaded.Add(this, &ShopSceneManager::OnBannerShown);
    _bannerSubscribed = true;
    ads->ShowBanner(BannerPlacementType::Bottom);
  }
  // Dropped first, so a failed search leaves null and not the figure of an earlier visit.
  _character.Reset();
  for (engine::Node* root : engine::Engine::Current().activeScene().GetRootGameObjects()) {
    if (engine::Node* found = ::ru::tovrik::core::Utils::SceneObjectUtils::FindDescendent(root, "Character")) {
      _character = found;
      break;
    }
  }
  if (!_character) engine::Log::Warning("ShopSceneManager: the shop scene has no \"Character\"");
  else if (!_character->GetComponent<Character>())
    engine::Log::Warning("ShopSceneManager: the shop's \"Character\" is no figure (no Character component); it is not dressed");
  auto* windows = Manager<UiManager>();
  if (!windows->HasWindow<ui::ShopWindow>()) windows->OpenWindow<ui::ShopWindow>();
  ui::God().UserDataChangedEvent.Add(this, &ShopSceneManager::OnUserDataChanged);
  // The event only reports later changes; without this direct call the figure would keep its
  // template look until the next one.
  OnUserDataChanged();
  if (auto* sound = ::ru::tovrik::core::Managers::Sound::SoundManager::Find())
    sound->PlayMusic(::ru::tovrik::core::Constants::MusicType::Shop);
}

// Runs on any change of the user data, not just a new skin. That stays cheap because Character
// ignores a record it already wears; a null record leaves the current look in place.
void ShopSceneManager::OnUserDataChanged() {
  if (!_character) return;
  auto skin = ui::God().SkinResourceStaticData();
  if (auto* figure = _character->GetComponent<Character>()) figure->SetSkinResourceStaticData(skin);
}

void ShopSceneManager::OnBannerShown() { Manager<VantorIntegrationManager>()->BannerShown(); }

void ShopSceneManager::Release() {
  // Unsubscribed before the figure is dropped, so no later change of the user data calls into a
  // released scene.
  ui::God().UserDataChangedEvent.Remove(this, &ShopSceneManager::OnUserDataChanged);
  auto* ads = Manager<AdsManager>();
  ads->HideBanners();
  ads->OnBannerLoaded.Remove(this, &ShopSceneManager::OnBannerShown);
  _bannerSubscribed = false;
  _character.Reset();
}

}  // namespace ru::tovrik::game
