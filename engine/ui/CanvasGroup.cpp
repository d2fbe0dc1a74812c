/*
 * Answers what the canvas groups on a node and its ancestors allow together. The three queries
 * share one upward walk and differ in what they gather and when they end it.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_COMPONENT(engine::CanvasGroup, "CanvasGroup");

namespace engine {

namespace {
template <class F>
void WalkGroups(const Node* node, F&& f) {
  for (const Node* n = node; n; n = n->parent()) {
    bool stop = false;
    for (auto* group : n->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      if (!f(*group)) return;
      // The stop takes effect after the whole node, so other groups on the same node still count.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Node* node) {
  float a = 1.0f;
  WalkGroups(node, [&](const CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::AllowsInteraction(const Node* node) {
  bool ok = true;
  WalkGroups(node, [&](const CanvasGroup& g) {
    // The walk ends at the first false, so the last value seen stands for all groups; with no
    // group it stays true.
    ok = g.interactable;
    return ok;
  });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const Node* node) {
  bool ok = true;
  WalkGroups(node, [&](const CanvasGroup& g) {
    ok = g.blocksRaycasts;
    return ok;
  });
  return ok;
}

}  // namespace engine
