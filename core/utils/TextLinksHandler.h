#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerHandler.h"

namespace ru::tovrik::core::Utils {

// Clickable links in a rich-text label on its object: a click on a <link="address">...</link> span asks
// the operating system to open the address (empty ids are ignored).
class TextLinksHandler final : public engine::Behaviour, public engine::IPointerHandler {
 public:
  template <class V>
  void Visit(V& v) {}

  bool WantsClick() const override { return true; }
  void OnPointerClick(const engine::PointerEventData& data) override;
  // The link id under a screen point, or "" when the point is on no link.
  std::string FindLinkAt(glm::vec2 screenPoint) const;
};

}  // namespace ru::tovrik::core::Utils
