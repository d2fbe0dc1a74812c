#pragma once
#include <memory>

#include "core/ui/BaseWindow.h"
#include "engine/tween/Tween.h"
#include "game/data/SkinType.h"

namespace ru::tovrik::core::Data::Static {
class ResourceStaticData;
}

namespace ru::tovrik::game::ui {

// The skin shop: every skin of the catalogue in the horizontal list "Items" inside the scroll view
// "ItemsPanel", scrolled to the worn skin shortly after opening. Draws no shield; closing it goes back to
// the level scene.
class ShopWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  static constexpr float SCROLL_TIME = 0.5f;
  bool GetNeedUpdateShield() override { return false; }
  void Init() override;
  void Close() override;
  void UpdateView();
  void ScrollToCurrent();
  void ScrollToResource(const ::ru::tovrik::core::Data::Static::ResourceStaticData* resourceStaticData);
  void ScrollToIndex(float normalizedPosition);
  static std::shared_ptr<engine::Prefab> GetTemplate();

  const engine::TweenHandle& scrollTween() const { return _scrollTween; }

 private:
  Data::SkinType _currentSkinType = Data::SkinType::Skin;
  engine::TweenHandle _scrollTween;
};

}  // namespace ru::tovrik::game::ui
