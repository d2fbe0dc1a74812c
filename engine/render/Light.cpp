#include "engine/render/Light.h"

#include <functional>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

Light* Light::main() {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  for (Scene* scene : {&engine->activeScene(), &engine->persistentScene()})
    for (Node* root : scene->GetRootGameObjects())
      for (Light* light : root->GetComponentsInChildren<Light>())
        if (light->enabled()) return light;
  return nullptr;
}

glm::vec3 Light::direction() const { return node()->forward(); }

ENGINE_REGISTER_COMPONENT(Light, "Light");

}  // namespace engine
