#pragma once
#include <array>
#include <string>

namespace engine {
class SkinnedMeshRenderer;
}

namespace ru::tovrik::game {

// Moves a skin's skinned mesh, with its bone bindings and materials, onto another rig.
class SkinnedMeshUpdater {
 public:
  // Bone-name prefixes of humanoid rigs that are ignored when bones are matched by name.
  static constexpr std::array<const char*, 2> PREFIXES{"mixamorig_", "mixamorig:"};

  // Gives oldMeshRenderer the mesh and materials of newMeshRenderer, and binds its bones, in the new
  // renderer's order, to the bones of the same name (prefixes ignored) under oldMeshRenderer's root bone
  // (none when the old rig has no bone of that name).
  static void UpdateMeshRenderer(engine::SkinnedMeshRenderer* oldMeshRenderer,
                                 engine::SkinnedMeshRenderer* newMeshRenderer);
  // The name with every occurrence of each prefix removed.
  static std::string StripPrefixes(const std::string& name);
};

}  // namespace ru::tovrik::game
