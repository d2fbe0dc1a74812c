/*
 * Gives renderers their materials and meshes, and poses skinned meshes in world space on the CPU.
 * Mesh names go through a one-entry cache in each component, which the SetSharedMesh methods fill
 * directly so that no lookup has to follow. A skinned renderer takes its bounds from the posed
 * copy, so asking for them can run the whole skinning pass; later callers in the same frame share
 * that copy.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

std::vector<std::shared_ptr<Material>> Renderer::sharedMaterials() const {
  if (!material) return {};
  return {material};
}

// The clone is reused while it is still the assigned material. After another one is assigned, the
// next call clones that instead; with none assigned it clones the default, which itself stays
// unchanged.
Material* Renderer::InstanceMaterial() {
  if (!_instance || material != _instance) {
    _instance = DrawMaterial().Clone();
    material = _instance;
  }
  return _instance.get();
}

namespace {
std::shared_ptr<Mesh> Resolve(const std::string& name, std::string& resolvedName, std::shared_ptr<Mesh>& resolved) {
  // Whatever the lookup returns, null included, is kept until the name differs, so a repeated call
  // costs one string comparison.
  if (name != resolvedName) {
    resolvedName = name;
    resolved = Mesh::Find(name);
  }
  return resolved;
}
}  // namespace

// --- MeshFilter

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const { return Resolve(mesh, _resolvedName, _resolved); }

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> m) {
  mesh = m ? m->path : std::string();
  // Equal names keep Resolve from replacing a mesh that has no path with a lookup of the empty
  // name.
  _resolvedName = mesh;
  _resolved = std::move(m);
}

// --- MeshRenderer

std::shared_ptr<Mesh> MeshRenderer::sharedMesh() const {
  // A mesh set without a path has an empty name but still wins over the MeshFilter.
  if (!mesh.empty() || _resolved) return Resolve(mesh, _resolvedName, _resolved);
  if (auto* filter = GetComponent<MeshFilter>()) return filter->sharedMesh();
  return nullptr;
}

void MeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
  mesh = m ? m->path : std::string();
  _resolvedName = mesh;
  _resolved = std::move(m);
}

Bounds MeshRenderer::bounds() const {
  auto m = sharedMesh();
  if (!m) return Bounds(node()->position(), glm::vec3(0.0f));
  return m->bounds().Transformed(node()->localToWorldMatrix());
}

// --- SkinnedMeshRenderer

std::shared_ptr<Mesh> SkinnedMeshRenderer::sharedMesh() const { return Resolve(mesh, _resolvedName, _resolved); }

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
  mesh = m ? m->path : std::string();
  _resolvedName = mesh;
  _resolved = std::move(m);
  // No real frame count reaches this value, so the next call poses the new mesh even within the
  // same frame.
  _skinnedFrame = ~0ull;
}

bool SkinnedMeshRenderer::skinned() const {
  auto m = sharedMesh();
  return m && !bones.empty() && m->boneWeights.size() == m->vertices.size() && !m->bindposes.empty();
}

const Mesh& SkinnedMeshRenderer::SkinnedWorldMesh() const {
  uint64_t frame = Engine::TryCurrent() ? Engine::Current().frameCount() : 0;
  // One pose per frame: bones moved after the first call show up in the next frame's copy.
  if (frame == _skinnedFrame) return _skinned;
  _skinnedFrame = frame;
  auto m = sharedMesh();
  _skinned.indices = m ? m->indices : std::vector<uint32_t>();
  _skinned.uv = m ? m->uv : std::vector<glm::vec2>();
  _skinned.colors = m ? m->colors : std::vector<glm::vec4>();
  _skinned.vertices.clear();
  _skinned.normals.clear();
  if (m) {
    size_t n = m->vertices.size();
    _skinned.vertices.resize(n);
    _skinned.normals.resize(n, glm::vec3(0, 1, 0));
    if (skinned()) {
      std::vector<glm::mat4> palette(m->bindposes.size(), glm::mat4(1.0f));
      for (size_t b = 0; b < palette.size(); ++b) {
        Node* bone = b < bones.size() ? bones[b].Get() : nullptr;
        // The bind pose takes a vertex into the bone's space and the bone's matrix takes it on to
        // the world; a missing bone is replaced by the node.
        palette[b] = (bone ? bone->localToWorldMatrix() : node()->localToWorldMatrix()) * m->bindposes[b];
      }
      for (size_t i = 0; i < n; ++i) {
        const BoneWeight& w = m->boneWeights[i];
        glm::mat4 skin(0.0f);
        float total = 0;
        for (int k = 0; k < 4; ++k) {
          int bone = w.bones[k];
          if (w.weights[k] <= 0 || bone < 0 || size_t(bone) >= palette.size()) continue;
          skin += palette[bone] * w.weights[k];
          total += w.weights[k];
        }
        // Dividing by the weights used makes them sum to one: 0.5 and 0.25 become 2/3 and 1/3.
        // With none used, the vertex follows the node rigidly.
        if (total <= 0) skin = node()->localToWorldMatrix();
        else skin /= total;
        _skinned.vertices[i] = glm::vec3(skin * glm::vec4(m->vertices[i], 1.0f));
        glm::vec3 normal = i < m->normals.size() ? m->normals[i] : glm::vec3(0, 1, 0);
        _skinned.normals[i] = glm::normalize(glm::mat3(skin) * normal);
      }
    } else {
      Node* root = rootBone ? rootBone.Get() : node();
      const glm::mat4& world = root->localToWorldMatrix();
      // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
      glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
      for (size_t i = 0; i < n; ++i) {
        _skinned.vertices[i] = glm::vec3(world * glm::vec4(m->vertices[i], 1.0f));
        if (i < m->normals.size()) _skinned.normals[i] = glm::normalize(normalMatrix * m->normals[i]);
      }
    }
  }
  _skinned.RecalculateBounds();
  _skinned.MarkChanged();
  return _skinned;
}

Bounds SkinnedMeshRenderer::bounds() const {
  const Mesh& world = SkinnedWorldMesh();
  if (world.vertices.empty()) return Bounds(node()->position(), glm::vec3(0.0f));
  return world.bounds();
}

ENGINE_REGISTER_COMPONENT(MeshFilter, "MeshFilter");
ENGINE_REGISTER_COMPONENT(MeshRenderer, "MeshRenderer");
ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer, "SkinnedMeshRenderer");

}  // namespace engine
