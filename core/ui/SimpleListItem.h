#pragma once
#include "core/ui/ListObject.h"
#include "engine/core/Behaviour.h"

namespace ru::tovrik::core::Utils::SimpleList {

// One entry of a SimpleList: shows its element (Data) in UpdateInternal, which every item class overrides.
class SimpleListItem : public engine::Behaviour {
 public:
  template <class V>
  void Visit(V& v) {}

  // The same element does nothing; otherwise stores it, activates the item and renders it.
  virtual void SetData(const ListObject& value);
  // Renders Data; the base fails with a "not implemented" error.
  virtual void UpdateInternal();

  const ListObject& data() const { return Data; }

 protected:
  ListObject Data;
};

}  // namespace ru::tovrik::core::Utils::SimpleList
