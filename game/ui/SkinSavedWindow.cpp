/*
 * Connects the saved-skin window's buttons to two flows and previews the next skin. A click on the
 * reward button goes to the SDK bridge, whose callback grants the skin and swaps the panels, or
 * only grants it once the window is gone. The buttons that lead onward share one handler, which
 * restarts the scene and closes the window.
 */
#include "game/ui/SkinSavedWindow.h"

#include "core/data/ResourceStaticData.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/SampleSceneManager.h"
#include "game/ShopManager.h"
#include "game/ui/PublisherBridge.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::SkinSavedWindow, "SkinSavedWindow");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Utils::SceneObjectUtils;

// Each part is looked up by name and skipped when absent, so a template may leave some of them
// out.
void SkinSavedWindow::Init() {
  if (engine::Button* b = FindButton("RewardedButton")) b->onClick.Add(this, &SkinSavedWindow::OnRewardedButtonClick);
  if (engine::Button* b = FindButton("NextLevelButton")) b->onClick.Add(this, &SkinSavedWindow::OnNextLevelButtonClick);
  if (engine::Button* b = FindButton("ContinueButton")) b->onClick.Add(this, &SkinSavedWindow::OnNextLevelButtonClick);
  if (engine::Node* icon = SceneObjectUtils::FindDescendentByPath(node(), "RewardPanel.Icon"))
    if (auto* image = icon->GetComponent<engine::Image>())
      if (auto skin = Manager<ShopManager>()->GetNextSkin(Data::SkinType::Skin)) image->SetSprite(skin->IconPath());
}

void SkinSavedWindow::OnRewardedButtonClick() {
  // The callback can run long after the click, so it captures a Ref that tests false once the
  // window is gone, not a bare this.
  engine::Ref<SkinSavedWindow> self(this);
  PublisherBridge::ShowReward(
      "",
      [self] {
        // Manager() throws without a root object, so the path for a closed window tests the
        // instance before it grants.
        if (self) {
          self->OnRewardedShown();
        } else if (::ru::tovrik::core::GameManager::instance) {
          // A reward that arrives after the window has gone still pays for the watched video.
          Manager<ShopManager>()->AddNextSkin(Data::SkinType::Skin);
        }
      },
      nullptr);
}

void SkinSavedWindow::OnRewardedShown() {
  // The grant comes first and does not depend on either panel being found.
  Manager<ShopManager>()->AddNextSkin(Data::SkinType::Skin);
  if (engine::Node* offer = FindPart("RewardedPanel")) offer->SetActive(false);
  if (engine::Node* granted = FindPart("ContinuePanel")) granted->SetActive(true);
}

void SkinSavedWindow::OnNextLevelButtonClick() {
  Manager<SampleSceneManager>()->RestartScene();
  Close();
}

std::shared_ptr<engine::Prefab> SkinSavedWindow::GetTemplate() {
  return GetLinkFromTemplateName("Prefabs/Windows/SkinSavedWindow");
}

}  // namespace ru::tovrik::game::ui
