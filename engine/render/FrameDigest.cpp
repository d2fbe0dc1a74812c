/*
 * Reduces a collected frame to one 64-bit number by feeding its parts to a single Hasher in a
 * fixed order, from size and settings through cameras, light and renderers to overlays and UI.
 * Cameras, lights, lines and materials pass their fields through Visit into the matching Add
 * overload; the rest is added by hand. Shared objects count by address, and textures and meshes
 * also by version, so digests can be compared only within one run of the program.
 */
#include "engine/render/FrameDigest.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// FNV-1a over the bytes of what it is given; also a field visitor (components' Visit), so a field added
// to a material, camera, light or line later is part of the digest without touching this file.
class Hasher {
 public:
  void Bytes(const void* data, size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) _h = (_h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& value) {
    // Raw pointers pass this check and are hashed by address alone, so a pointer whose contents
    // matter needs its own overload.
    static_assert(std::is_trivially_copyable_v<T>, "add an overload for this field type");
    Bytes(&value, sizeof value);
  }
  void Add(const std::string& s) {
    // The length goes first so that neighbouring strings cannot run together: "ab" then "c" would
    // otherwise feed the same bytes as "a" then "bc".
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  template <class T>
  void Add(const std::vector<T>& items) {
    Add(items.size());
    for (const T& item : items) Add(item);
  }
  template <class K, class V>
  void Add(const std::map<K, V>& items) {
    // std::map iterates in key order, so equal contents hash alike whatever order they were
    // inserted in.
    Add(items.size());
    for (const auto& [k, v] : items) {
      Add(k);
      Add(v);
    }
  }
  // The cast to const selects the Texture overload; a plain Texture* would match the generic
  // template better and lose the version.
  void Add(const std::shared_ptr<Texture>& t) { Add(static_cast<const Texture*>(t.get())); }
  void Add(const std::shared_ptr<const Texture>& t) { Add(t.get()); }
  void Add(const Texture* t) {
    Add(reinterpret_cast<uintptr_t>(t));
    if (t) Add(t->version());
  }
  void Add(const std::shared_ptr<Material>& m) {
    Add(reinterpret_cast<uintptr_t>(m.get()));
    if (!m) return;
    m->Visit(*this);
    // Material::Visit leaves customShader out, so it is added here, by address.
    Add(reinterpret_cast<uintptr_t>(m->customShader.get()));
  }
  void Add(const Mesh* mesh) {
    Add(reinterpret_cast<uintptr_t>(mesh));
    if (mesh) Add(mesh->version());
  }
  template <class T>
  void operator()(const char*, const T& field) {
    Add(field);
  }
  uint64_t value() const { return _h; }

 private:
  uint64_t _h = 14695981039346656037ull;
};

// UiText is listed field by field, so a new field that affects the picture must be added here too.
void AddText(Hasher& h, const UiText& t) {
  h.Add(t.text);
  h.Add(reinterpret_cast<uintptr_t>(t.font.get()));
  h.Add(t.pixelSize);
  h.Add(t.color);
  h.Add(t.rectMin);
  h.Add(t.rectSize);
  h.Add(t.toScreen);
  h.Add(t.alignment);
  h.Add(t.wrap);
  h.Add(t.lineSpacing);
  h.Add(t.richText);
}

}  // namespace

uint64_t DigestOf(const RenderSystem::Frame& frame, uint64_t extra) {
  // Kept across calls and only counted up: if one frame hashes 1 for its live particles, the next
  // hashes 2, and the digests differ although all else is equal.
  static uint64_t changing = 0;  // makes frames that change by themselves unique
  Hasher h;
  h.Add(extra);
  h.Add(frame.width);
  h.Add(frame.height);
  h.Add(frame.qualityLevel);
  h.Add(frame.settings.ambientLight);
  h.Add(frame.settings.shadowDistance);
  h.Add(frame.settings.shadowMapSize);
  h.Add(Node::changeEpoch());
  for (Camera* camera : frame.cameras) {
    h.Add(reinterpret_cast<uintptr_t>(camera));
    camera->Visit(h);
    // ImageEffect is not derived from Component, so the dynamic_cast looks sideways in the
    // complete object for it.
    for (Component* c : camera->node()->components())
      if (auto* e = dynamic_cast<ImageEffect*>(c); e && e->ImageEffectActive()) h.Add(++changing);
  }
  h.Add(reinterpret_cast<uintptr_t>(frame.light));
  if (frame.light) frame.light->Visit(h);
  for (Renderer* r : frame.renderers) {
    h.Add(reinterpret_cast<uintptr_t>(r));
    h.Add(r->material);
    h.Add(r->castShadows);
    h.Add(r->receiveShadows);
    h.Add(r->sortingOrder);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      // As with textures, the const cast is what brings the mesh version into the digest.
      h.Add(static_cast<const Mesh*>(mr->sharedMesh().get()));
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      h.Add(static_cast<const Mesh*>(sr->sharedMesh().get()));
    } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      line->Visit(h);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      // A system without particles adds nothing here, so an idle one does not stop frames from
      // repeating.
      if (!ps->particles().empty()) h.Add(++changing);
    } else {
      h.Add(++changing);  // a kind this digest does not know: always drawn
    }
  }
  for (const auto& o : frame.overlays) {
    h.Add(o.sortingOrder);
    h.Add(o.color);
  }
  if (frame.ui) {
    for (const auto& canvas : frame.ui->canvases()) {
      h.Add(canvas.sortingOrder);
      h.Add(canvas.items.size());
      for (const auto& item : canvas.items) {
        h.Add(item.kind);
        switch (item.kind) {
          case UiDrawList::Item::Kind::Quad:
            h.Add(item.quad.corners);
            h.Add(item.quad.color);
            h.Add(item.quad.texture);
            h.Add(item.quad.uvRect);
            break;
          case UiDrawList::Item::Kind::Text:
            AddText(h, item.text);
            break;
          case UiDrawList::Item::Kind::PushClip:
            h.Add(item.clip);
            break;
          case UiDrawList::Item::Kind::PopClip:
            break;
        }
      }
    }
  }
  return h.value();
}

}  // namespace engine
