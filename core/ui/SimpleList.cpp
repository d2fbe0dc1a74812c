/*
 * Turns a shared collection into child nodes: SetData clears the old copies and instantiates the
 * templates anew for each element. Null data leaves the list empty.
 */
#include "core/ui/SimpleList.h"

#include "core/ui/SimpleListItem.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Utils::SimpleList::SimpleList, "SimpleList");

namespace ru::tovrik::core::Utils::SimpleList {

void SimpleList::Awake() {
  if (ListItemTemplate) ListItemTemplate->SetActive(false);
  if (ListDelimiterTemplate) ListDelimiterTemplate->SetActive(false);
}

void SimpleList::SetData(ListData data) {
  // Collections are compared by pointer, so elements changed inside the same collection go
  // unnoticed; pass a new one to rebuild.
  if (data == _data) return;
  Clear();
  _data = std::move(data);
  UpdateInternal();
}

void SimpleList::Clear() {
  auto children = node()->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (*it == ListItemTemplate.Get() || *it == ListDelimiterTemplate.Get()) continue;
    engine::Destroy(*it);
  }
}

void SimpleList::UpdateInternal() {
  if (!_data) return;
  if (!ListItemTemplate) {
    engine::Log::Error("SimpleList \"" + node()->name + "\": no item template");
    return;
  }
  size_t count = _data->size();
  for (size_t i = 0; i < count; ++i) {
    engine::Node* item = engine::Instantiate(ListItemTemplate.Get(), node());
    if (!item) continue;
    if (auto* listItem = item->GetComponent<SimpleListItem>()) listItem->SetData((*_data)[i]);
    // The base SimpleListItem::SetData already activates the item; this covers nodes without that
    // component and empty elements, for which SetData returns early.
    item->SetActive(true);
    // Three elements get two delimiters, after i = 0 and i = 1; a single element gets none.
    if (ListDelimiterTemplate && i + 1 < count)
      if (engine::Node* delimiter = engine::Instantiate(ListDelimiterTemplate.Get(), node())) delimiter->SetActive(true);
  }
}

}  // namespace ru::tovrik::core::Utils::SimpleList
