/*
 * Makes one random choice at start and hands the term to Localize, which must sit on the same
 * object.
 */
#include "core/utils/RandomLocalization.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "packages/localization/Localize.h"

namespace ru::tovrik::core::Utils {

void RandomLocalization::Start() {
  if (Terms.empty()) {
    engine::Log::Warning("RandomLocalization: no terms on \"" + node()->name + "\"");
    return;
  }
  auto* text = GetComponent<localization::Localize>();
  // Without that component nothing is logged and no random number is drawn.
  if (!text) return;
  text->SetTerm(Terms[size_t(engine::Random::Range(0, int(Terms.size())))]);
}

ENGINE_REGISTER_COMPONENT(RandomLocalization, "RandomLocalization");

}  // namespace ru::tovrik::core::Utils
