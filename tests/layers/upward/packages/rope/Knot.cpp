// A fixture for the layer-order check: one package may not include another.
#include "packages/ragdoll/ActiveRagdoll.h"
