#pragma once
#include "core/managers/IBaseManager.h"
#include "core/managers/SingletonBehaviour.h"

namespace ru::tovrik::core::Managers {

// Host for the routines of static code that owns no scene object (they live as long as the root object):
// RoutineManager::instance->StartRoutine(...).
class RoutineManager : public SingletonBehaviour<RoutineManager>, public IBaseManager {};

}  // namespace ru::tovrik::core::Managers
