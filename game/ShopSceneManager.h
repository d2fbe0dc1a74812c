#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/managers/BaseSceneManager.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}
namespace ru::tovrik::core::Data::Static {
class ResourceStaticData;
}

namespace ru::tovrik::game {

// Controller of the shop scene: a banner at the bottom (unless interstitials are disabled), the shop
// window, and the scene's "Character" dressed in the worn skin whenever the user data changes (through
// its Character component; a placeholder figure without one is painted in the skin's material).
class ShopSceneManager : public ::ru::tovrik::core::Managers::BaseSceneManager {
 public:
  // Puts a skin on the shop's character node (the character component's skin change); installed by the
  // character code. Without it the character's renderers take the skin's material (PaintPlaceholder).
  using SkinApplier = std::function<void(engine::Node* character,
                                         const std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData>& skin)>;
  static void SetSkinApplier(SkinApplier applier);

  std::string GetSceneName() override { return "ShopScene"; }
  void Init() override;
  void Release() override;
  void OnUserDataChanged();
  void OnBannerShown();

  template <class V>
  void Visit(V& v) {}

  engine::Node* character() const { return _character.Get(); }
  // Without a skin applier: paints every renderer of the character with the skin's material.
  static void PaintPlaceholder(engine::Node* character,
                               const std::shared_ptr<::ru::tovrik::core::Data::Static::ResourceStaticData>& skin);

 private:
  engine::Ref<engine::Node> _character;
  bool _bannerSubscribed = false;
};

}  // namespace ru::tovrik::game
