/*
 * Runs the rating prompt: star toggles set the rating, and the two buttons report the outcome,
 * store when to ask again, restart the scene and close the window. Every star handler goes through
 * UpdateStars, which redraws the whole row and keeps the rating. The stored show time also
 * supplies the reason sent with the report, so each button handler reads it before overwriting it.
 */
#include "game/ui/RateUsWindow.h"

#include "core/managers/Integrations/VantorIntegrationManager.h"
#include "core/managers/RateUsManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/SampleSceneManager.h"
#include "game/data/RateUsShowTimeConstants.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::RateUsWindow, "RateUsWindow");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Managers::Integrations::VantorIntegrationManager;
using TovrikCore::Scripts::ru::tovrik::core::Managers::Rate::RateUsManager;

void RateUsWindow::Init() {
  if (engine::Button* b = FindButton("RateUsButton")) b->onClick.Add(this, &RateUsWindow::OnRateUsButtonClick);
  if (engine::Button* b = FindButton("CustomCloseButton")) b->onClick.Add(this, &RateUsWindow::OnCloseButtonClick);
  // Has to be filled before UpdateStars, which looks up entry i - 1 for star i. That first call
  // also attaches the listeners.
  Listeners = {&RateUsWindow::OnStar1Clicked, &RateUsWindow::OnStar2Clicked, &RateUsWindow::OnStar3Clicked,
               &RateUsWindow::OnStar4Clicked, &RateUsWindow::OnStar5Clicked};
  UpdateStars(0);
}

// Lights stars 1 to index and clears the rest: index 3 leaves 4 and 5 off. Star handlers ignore
// the toggle's new value, so tapping the lit third star again still gives a rating of 3. Index 0
// leaves the button container and the warning alone.
void RateUsWindow::UpdateStars(int index) {
  for (int i = 1; i <= 5; ++i) {
    engine::Node* star = FindPart("Star" + std::to_string(i));
    auto* toggle = star ? star->GetComponent<engine::Toggle>() : nullptr;
    // A star missing from the prefab is skipped; the others still work.
    if (!toggle) continue;
    // The listener is off while the star is set from here, so the change does not call back.
    Listener listener = Listeners[size_t(i - 1)];
    toggle->onValueChanged.Remove(this, listener);
    toggle->SetIsOn(index >= i);
    toggle->onValueChanged.Add(this, listener);
  }
  _currentRating = index;
  if (index > 0) {
    if (engine::Node* container = FindPart("RateUsButtonContainerAnimation")) container->SetActive(true);
    // The "pick a star" hint has been answered.
    if (engine::Node* warning = FindPart("Warning")) warning->SetActive(false);
  }
}

// Depends on the stored show time, so it must be called before SetRateUsShowTime in the same
// handler.
std::string RateUsWindow::ShowReason() const { return God().RateUsShowTime() == 0 ? "first_open" : "reopening"; }

void RateUsWindow::OnRateUsButtonClick() {
  std::string reason = ShowReason();
  // Without a star nothing is reported or stored, and the window stays open for another try.
  if (_currentRating == 0) {
    if (engine::Node* warning = FindPart("Warning")) warning->SetActive(true);
    return;
  }
  Manager<VantorIntegrationManager>()->RateUsResult(reason, _currentRating);
  God().SetRateUsShowTime(Data::RateUsShowTimeConstants::DO_NOT_SHOW);
  // Only the top rating takes the forced restart and goes on to RateUsManager; 1 to 4 use the
  // ordinary restart.
  if (_currentRating == 5) {
    Manager<SampleSceneManager>()->RestartSceneForce();
    Manager<RateUsManager>()->Show();
  } else {
    Manager<SampleSceneManager>()->RestartScene();
  }
  Close();
}

void RateUsWindow::OnCloseButtonClick() {
  // Closing reports 0 even if a star was already picked.
  Manager<VantorIntegrationManager>()->RateUsResult(ShowReason(), 0);
  God().SetRateUsShowTime(Data::RateUsShowTimeConstants::WAIT_FOR_WIN_AND_UPDATE_TIME);
  Manager<SampleSceneManager>()->RestartScene();
  Close();
}

std::shared_ptr<engine::Prefab> RateUsWindow::GetTemplate() {
  return GetLinkFromTemplateName("Prefabs/Windows/RateUsWindow");
}

}  // namespace ru::tovrik::game::ui
