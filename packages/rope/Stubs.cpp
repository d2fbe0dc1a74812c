// Placeholder bodies until the rope lands: safe defaults only.
#include "packages/rope/Rope.h"
#include "packages/rope/RopeAttachment.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace rope {
// Only the flag changes here: no link is added, so while _links is empty GetLink and LinkAtEnd
// answer null.
void Rope::Build() { _built = true; }
engine::Rigidbody* Rope::GetLink(int index) const {
  // Both bounds are tested before the cast, which would turn -1 into a huge index. With 3 links,
  // -1 and 3 give null.
  return index >= 0 && index < int(_links.size()) ? _links[size_t(index)].Get() : nullptr;
}
// The empty test comes first because front() and back() are undefined on an empty vector.
engine::Rigidbody* Rope::LinkAtEnd(bool end) const { return _links.empty() ? nullptr : (end ? _links.back() : _links.front()).Get(); }
glm::vec3 Rope::LinkEndPoint(int, bool) const { return glm::vec3(0.0f); }
std::vector<glm::vec3> Rope::positions() const { return {}; }
void Rope::Awake() { Build(); }
void RopeAttachment::OnEnable() {}
void RopeAttachment::OnDisable() {}
void RopeAttachment::Start() {}
void RopeAttachment::Attach() {}
void RopeAttachment::Detach() {}
}  // namespace rope

ENGINE_REGISTER_COMPONENT(rope::Rope, "Rope");
ENGINE_REGISTER_COMPONENT(rope::RopeAttachment, "RopeAttachment");
