// Lets the localized-text component write into UI labels: a Localize on a node with a Text sets that
// Text's string.
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "packages/localization/Localize.h"

namespace {

struct LocalizedTextTarget {
  LocalizedTextTarget() {
    localization::Localize::AddTargetFinder([](engine::Node* node) -> localization::TextSetter {
      engine::Text* text = node ? node->GetComponent<engine::Text>() : nullptr;
      if (!text) return {};
      engine::Ref<engine::Text> ref(text);
      return [ref](const std::string& value) {
        if (ref) ref->SetText(value);
      };
    });
  }
};
const LocalizedTextTarget installLocalizedTextTarget;

}  // namespace
