#pragma once
#include <initializer_list>
#include <string>

namespace engine {

// The 32 physics layers by name (the "layers" list of assets/ProjectSettings.json) and masks of them.
// A mask has bit i set for layer i.
class LayerMask {
 public:
  // Layer number of a name, or -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  // Name of a layer, or "" when it has none (or is out of 0..31).
  static std::string LayerToName(int layer);
  // Mask of the named layers; unknown names are skipped.
  static int GetMask(std::initializer_list<std::string> names);
  // Does the mask contain the layer?
  static bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1) != 0; }
};

}  // namespace engine
