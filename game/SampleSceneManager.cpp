#include "game/SampleSceneManager.h"

#include "engine/assets/TypeRegistry.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::game::SampleSceneManager, "SampleSceneManager");
