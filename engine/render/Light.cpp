/*
 * Finds the light in use by walking the scenes' node trees, and keeps the answer until
 * Node::structureEpoch() changes.
 */
#include "engine/render/Light.h"

#include <functional>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// The last answer of Light::main and the scene structure it was found in.
struct MainLight {
  uint64_t epoch = 0;
  Light* light = nullptr;
};
EngineLocal<MainLight> mainLight;
}  // namespace

Light* Light::main() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  MainLight& cached = mainLight.Get();
  if (cached.epoch == Node::structureEpoch()) return cached.light;
  cached.light = nullptr;
  // The active scene is searched first, so its light wins over one in the persistent scene.
  for (Scene* scene : {&engine->activeScene(), &engine->persistentScene()}) {
    for (Node* root : scene->GetRootGameObjects()) {
      for (Light* light : root->GetComponentsInChildren<Light>())
        if (light->enabled()) {
          cached.light = light;
          break;
        }
      // A break leaves only the innermost loop, so each outer level tests the result again.
      if (cached.light) break;
    }
    if (cached.light) break;
  }
  // Stored even when no light was found, so a null answer is reused as well.
  cached.epoch = Node::structureEpoch();
  return cached.light;
}

glm::vec3 Light::direction() const { return node()->forward(); }

ENGINE_REGISTER_COMPONENT(Light, "Light");

}  // namespace engine
