#pragma once
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "packages/rope/RopeAttachment.h"

namespace ru::tovrik::game {

// Lets ropes go: Disable switches off every listed rope attachment, so the ropes and what they held fall.
class RopeDisabler : public engine::Behaviour {
 public:
  std::vector<engine::Ref<rope::RopeAttachment>> RopeAttachments;

  // Authored action: disables every attachment of RopeAttachments.
  void Disable();

  template <class V>
  void Visit(V& v) {
    v("RopeAttachments", RopeAttachments);
  }
  static void Actions(engine::ActionTable<RopeDisabler>& t) { t("Disable", &RopeDisabler::Disable); }
};

}  // namespace ru::tovrik::game
