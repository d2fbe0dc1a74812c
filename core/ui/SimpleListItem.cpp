/*
 * Stores an item's element and has the subclass draw it, skipping an element equal to the one
 * held.
 */
#include "core/ui/SimpleListItem.h"

#include "core/managers/GameManager.h"
#include "engine/core/Node.h"

namespace ru::tovrik::core::Utils::SimpleList {

void SimpleListItem::SetData(const ListObject& value) {
  // A new item holds an empty ListObject, so an empty element returns here undrawn.
  if (value == Data) return;
  Data = value;
  if (!node()->activeSelf()) node()->SetActive(true);
  UpdateInternal();
}

void SimpleListItem::UpdateInternal() {
  throw ::ru::tovrik::core::NotImplementedError("SimpleListItem::UpdateInternal is not implemented for " +
                                                TypeName());
}

}  // namespace ru::tovrik::core::Utils::SimpleList
