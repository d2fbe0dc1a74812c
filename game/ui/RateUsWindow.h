#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/ui/BaseWindow.h"

namespace ru::tovrik::game::ui {

// The rating prompt: five star toggles ("Star1".."Star5"), "RateUsButton" and "CustomCloseButton".
// A rating of 5 reloads the level at once and opens the store; 1 to 4 end the asking; closing postpones
// it until a while after the next won level. Rating without a star shows "Warning" until a star is picked.
class RateUsWindow : public ::ru::tovrik::core::UI::Windows::BaseWindow {
 public:
  using Listener = void (RateUsWindow::*)(bool);

  bool GetNeedUpdateShield() override { return true; }
  void Init() override;
  void UpdateStars(int index);
  void OnStar1Clicked(bool) { UpdateStars(1); }
  void OnStar2Clicked(bool) { UpdateStars(2); }
  void OnStar3Clicked(bool) { UpdateStars(3); }
  void OnStar4Clicked(bool) { UpdateStars(4); }
  void OnStar5Clicked(bool) { UpdateStars(5); }
  void OnRateUsButtonClick();
  void OnCloseButtonClick();
  int32_t currentRating() const { return _currentRating; }
  static std::shared_ptr<engine::Prefab> GetTemplate();

  std::vector<Listener> Listeners;

 private:
  std::string ShowReason() const;
  int32_t _currentRating = 0;
};

}  // namespace ru::tovrik::game::ui
