#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/managers/BaseSceneManager.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

class Character;

// Controller of the level scene "SampleScene": places the level of the current index, finds the hero and
// the skin bearer, wires the level UI, frames the level with the camera, applies the palette and runs the
// end of every attempt (a win advances the index and opens a result window; a death or the restart
// button reloads the scene, after an optional rate-us prompt or interstitial). Every way back into the
// level goes through RestartScene and ends in a forced reload, so each attempt starts from a fresh scene.
class SampleSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  std::string GetSceneName() override { return "SampleScene"; }
  void Init() override;
  void Release() override;

  // Next level, replay and the rate-us prompt come back through here.
  void RestartScene();
  // Hides banners and force-reloads the level scene.
  void RestartSceneForce();
  // A death (delayed) or the restart button: reports the failure and restarts.
  void RestartLevel();

  void UpdateLevelBounds();
  void UpdateColorPreset();
  void CompleteLevel();
  void CheckInterstitial();
  void DisableMainMenu();

  // The objects of the attempt in play (null between scenes).
  engine::Node* level() const { return _level.Get(); }
  Character* character() const { return _character.Get(); }
  Character* skin() const { return _skin.Get(); }

 private:
  void OnDead();
  void OnExit();
  void OnSkinExit();
  void OnRestartButtonClick();
  void OnShopButtonClick();
  void OnParamsChanged();
  void OnBannerShown();
  void OnInterstitialShown();
  void UnsubscribeCharacters();
  std::string SkinName() const;

  engine::Ref<engine::Node> _levelContainer;
  engine::Ref<engine::Node> _level;
  engine::Ref<Character> _character;
  engine::Ref<Character> _skin;
  bool _attemptFailed = false;  // a figure died in this attempt; set until the next Init
};

}  // namespace ru::tovrik::game
