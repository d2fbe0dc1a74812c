#pragma once
#include <string>

#include "core/managers/BaseSceneManager.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::game {

// Controller of the shop scene: a banner at the bottom (unless interstitials are disabled), the shop
// window, and the scene's "Character" (the level figure) dressed in the worn skin whenever the user data
// changes, through its Character component (a figure without one is left as it is, with a warning).
class ShopSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  std::string GetSceneName() override { return "ShopScene"; }
  void Init() override;
  void Release() override;
  void OnUserDataChanged();
  void OnBannerShown();

  template <class V>
  void Visit(V& v) {}

  engine::Node* character() const { return _character.Get(); }

 private:
  engine::Ref<engine::Node> _character;
  bool _bannerSubscribed = false;
};

}  // namespace ru::tovrik::game
