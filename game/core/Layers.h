#pragma once
#include "engine/physics/ProjectLayers.h"

namespace k {

// Physics layer numbers of the project (defined in engine/physics/ProjectLayers.h).
using Layers = engine::ProjectLayers;

}  // namespace k
