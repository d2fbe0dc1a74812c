#pragma once
#include "core/ui/ListObject.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace ru::tovrik::core::Utils::SimpleList {

// A data-driven list: one copy of ListItemTemplate per element of Data (each given its element through
// its SimpleListItem), with a copy of ListDelimiterTemplate between two items. Both templates are children
// of the list's node and are kept inactive; the copies follow them in child order.
class SimpleList : public engine::Behaviour {
 public:
  engine::Ref<engine::Node> ListItemTemplate;
  engine::Ref<engine::Node> ListDelimiterTemplate;

  template <class V>
  void Visit(V& v) {
    v("ListItemTemplate", ListItemTemplate);
    v("ListDelimiterTemplate", ListDelimiterTemplate);
  }

  // Hides the templates.
  void Awake() override;

  const ListData& Data() const { return _data; }
  // The same collection does nothing; otherwise clears the list and builds it for the new one.
  void SetData(ListData data);
  // Destroys every child but the two templates, last first, at the end of the frame.
  void Clear();

 protected:
  void UpdateInternal();

 private:
  ListData _data;
};

}  // namespace ru::tovrik::core::Utils::SimpleList
