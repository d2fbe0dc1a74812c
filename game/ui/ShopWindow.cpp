/*
 * Shows the skin catalogue over its own scene and scrolls to the worn skin. Init switches the
 * scene and fills the list; a short delay later the worn skin is looked up, its list item turned
 * into a scroll position, and a tween moves the view there. Close switches back to the level scene
 * before the base class closes the window.
 */
#include "game/ui/ShopWindow.h"

#include "core/data/ResourceStaticData.h"
#include "core/managers/ScenesManager.h"
#include "core/ui/SimpleList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "game/data/ShopData.h"
#include "game/ui/UIExtensions.h"
#include "game/ui/UiAccess.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::ui::ShopWindow, "ShopWindow");

namespace ru::tovrik::game::ui {

using ::ru::tovrik::core::Managers::ScenesManager;
using ::ru::tovrik::core::Utils::SimpleList::MakeListData;
using ::ru::tovrik::core::Utils::SimpleList::SimpleList;

void ShopWindow::Init() {
  Manager<ScenesManager>()->SwitchToScene("ShopScene", false);
  UpdateView();
}

void ShopWindow::UpdateView() {
  engine::Node* items = FindPart("Items");
  SimpleList* list = items ? items->GetComponent<SimpleList>() : nullptr;
  auto& shop = StaticData().Shop;
  const Data::ShopData::Skins* skins = shop ? shop->GetSkins(_currentSkinType) : nullptr;
  if (list && skins) list->SetData(MakeListData(*skins));
  else engine::Log::Warning("ShopWindow: no \"Items\" list or no skin catalogue");
  // The delay leaves the new items time to be created and laid out before their positions are
  // needed.
  Invoke("ScrollToCurrent", 0.05, [this] { ScrollToCurrent(); });
}

void ShopWindow::ScrollToCurrent() { ScrollToResource(God().SkinResourceStaticData().get()); }

// Finds the record by address, so it must be the catalogue's own object; an equal copy would not
// match. A null record, a missing part or an unknown skin leaves the view where it is.
void ShopWindow::ScrollToResource(const ::ru::tovrik::core::Data::Static::ResourceStaticData* resourceStaticData) {
  auto& shop = StaticData().Shop;
  const Data::ShopData::Skins* skins = shop ? shop->GetSkins(_currentSkinType) : nullptr;
  engine::Node* panel = FindPart("ItemsPanel");
  auto* scroll = panel ? panel->GetComponent<engine::ScrollRect>() : nullptr;
  if (!skins || !scroll || !scroll->content || !resourceStaticData) return;
  size_t i = 0;
  while (i < skins->size() && (*skins)[i].get() != resourceStaticData) ++i;
  if (i == skins->size()) return;
  engine::Node* content = scroll->content->node();
  // Skin i sits at child i + 1, so skin 2 needs at least 4 children. This also covers a list that
  // has fewer items than the catalogue.
  if (i + 1 >= content->childCount()) return;  // child 0 is the hidden item template
  auto* item = content->GetChild(i + 1)->GetComponent<engine::RectTransform>();
  if (!item) return;
  // Brings the layout up to date first, as the next line measures the item inside the scroll view.
  engine::Canvas::ForceUpdateCanvases();
  ScrollToIndex(UIExtensions::GetNormalizedPosition(*scroll, *item, 0));
}

// Takes a normalised horizontal position, not an item index.
void ShopWindow::ScrollToIndex(float normalizedPosition) {
  engine::Node* panel = FindPart("ItemsPanel");
  auto* scroll = panel ? panel->GetComponent<engine::ScrollRect>() : nullptr;
  if (!scroll) return;
  // The tween may outlive the scroll view, so its callbacks hold this reference and test it on
  // each use instead of keeping the raw pointer.
  engine::Ref<engine::ScrollRect> ref(scroll);
  // Stops a scroll still under way, so that two tweens do not pull the view to different places.
  if (_scrollTween) _scrollTween->Kill(false);
  _scrollTween = engine::Tween::To([ref] { return ref ? ref->horizontalNormalizedPosition() : 0.0f; },
                                   [ref](float v) {
                                     if (ref) ref->SetHorizontalNormalizedPosition(v);
                                   },
                                   normalizedPosition, SCROLL_TIME);
  _scrollTween->SetTarget(static_cast<const engine::Object*>(scroll));
}

void ShopWindow::Close() {
  Manager<ScenesManager>()->SwitchToScene("SampleScene", true);
  BaseWindow::Close();
}

std::shared_ptr<engine::Prefab> ShopWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/ShopWindow"); }

}  // namespace ru::tovrik::game::ui
