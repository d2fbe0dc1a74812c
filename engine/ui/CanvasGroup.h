#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

class Node;

// Opacity and tap switches for a whole subtree. Nested groups multiply their alpha and both switches must
// be on; a group with ignoreParentGroups stops the walk upwards. A disabled group has no effect.
class CanvasGroup final : public Behaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  template <class V>
  void Visit(V& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
  }

  // Product of the alphas of the enabled groups on node and above.
  static float EffectiveAlpha(const Node* node);
  // Every enabled group on node and above is interactable.
  static bool AllowsInteraction(const Node* node);
  // Every enabled group on node and above blocks raycasts (else its elements let taps through).
  static bool AllowsRaycasts(const Node* node);
};

}  // namespace engine
