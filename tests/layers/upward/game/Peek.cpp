// A fixture for the layer-order check: an internal header belongs to its own folder.
#include "engine/core/EngineInternal.h"
