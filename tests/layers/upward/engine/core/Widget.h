#pragma once
// A fixture for the layer-order check: the engine may not include the game; its own folder may include
// its internal header.
#include "engine/core/EngineInternal.h"
#include "engine/core/Node.h"
#include "game/core/Bomb.h"
