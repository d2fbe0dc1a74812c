// A fixture for the layer-order check: the game may include every layer below it.
#include "engine/core/Node.h"
#include "packages/rope/Rope.h"
#include "publisher/SdkBridge.h"
