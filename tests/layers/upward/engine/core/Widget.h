#pragma once
// A fixture for the layer-order check: the engine may not include the game.
#include "engine/core/Node.h"
#include "game/core/Bomb.h"
