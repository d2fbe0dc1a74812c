#pragma once
// The Bullet world settings the engine steps with, in one place: the engine's world and the benchmarks'
// bare Bullet worlds (compared "at the engine's settings") both take them from here.
class btDiscreteDynamicsWorld;

namespace engine {

// Solver passes (at most `solverIterations`, ended early once converged, each island on its own) and
// bounds updates (only for active bodies).
void ApplyWorldSettings(btDiscreteDynamicsWorld& world, int solverIterations);

}  // namespace engine
