/*
 * Turns the colliders inside fixed bounds into navigation data and swaps it into the navigation
 * system. Build does this in one blocking call, while UpdateNavmeshData starts a routine that
 * reworks the existing data and waits for the operation to finish. Both paths end in
 * AddNavMeshData, and both work on the same static data and handle, so an update needs an earlier
 * Build.
 */
#include "game/core/NavBuilderHelper.h"

#include <fmt/format.h>

#include "core/managers/RoutineManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/utils/ManagerLookup.h"

namespace ru::tovrik::game {

namespace {
engine::Bounds BuildBounds() { return engine::Bounds(NavBuilderHelper::BoundsCenter, NavBuilderHelper::BoundsSize); }
}  // namespace

std::vector<engine::NavMeshBuildSource> NavBuilderHelper::GetBuildSources(int mask) {
  std::vector<engine::NavMeshBuildSource> sources;
  engine::NavMeshBuilder::CollectSources(BuildBounds(), mask, 0, sources);
  engine::Log::Info("Sources found: " + std::to_string(sources.size()));
  return sources;
}

void NavBuilderHelper::Build(int layerMask) {
  engine::NavMeshBuildSettings settings = engine::NavMesh::GetSettingsByID(0);
  // The data is placed at the origin without rotation: glm's quaternion constructor takes w first,
  // so (1, 0, 0, 0) is the identity.
  NavMeshData = engine::NavMeshBuilder::BuildNavMeshData(settings, GetBuildSources(layerMask), BuildBounds(),
                                                         glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  AddNavMeshData();
}

void NavBuilderHelper::AddNavMeshData() {
  if (!NavMeshData) return;
  // The old instance must go before the handle is overwritten, since this handle is the one kept
  // for removing it.
  if (NavMeshDataInstance.valid()) NavMeshDataInstance.Remove();
  NavMeshDataInstance = engine::NavMesh::AddNavMeshData(NavMeshData);
}

void NavBuilderHelper::UpdateNavmeshData() {
  auto* host = ManagerLookup::Find<core::Managers::RoutineManager>();
  if (!host) {
    engine::Log::Warning("NavBuilderHelper.UpdateNavmeshData: no RoutineManager to run the update on");
    return;
  }
  host->StartRoutine(UpdateNavmeshDataAsync(0));
}

engine::Routine NavBuilderHelper::UpdateNavmeshDataAsync(int layerMask) {
  if (!NavMeshData) {
    // Nothing was built yet: there is no data to update.
    engine::Log::Warning("NavBuilderHelper.UpdateNavmeshDataAsync: no navigation data was built");
    co_return;
  }
  // Sources are gathered here, before the wait, so colliders that move while the operation runs
  // are not picked up by this update.
  auto operation = engine::NavMeshBuilder::UpdateNavMeshDataAsync(NavMeshData, engine::NavMesh::GetSettingsByID(0),
                                                                  GetBuildSources(layerMask), BuildBounds());
  auto done = [operation] { return operation->isDone(); };  // named: GCC 12 destroys co_await temporaries twice
  co_await engine::WaitUntil(done);
  AddNavMeshData();
  engine::Log::Info(fmt::format("Update finished {}", engine::Time::realtimeSinceStartup()));
}

}  // namespace ru::tovrik::game
