
/*
 * Builds navigation meshes from box colliders and checks where points can be sampled on them. Each
 * test creates its own Engine before anything else. Data then passes through fixed steps: nodes
 * with colliders, collected sources, built mesh data, and an instance added to NavMesh, whose
 * static queries see the mesh only while it is added.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"

using namespace engine;

namespace {

Node* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer) {
  Node* n = Node::Create(name);
  n->SetLayer(layer);
  n->SetPosition(pos);
  n->AddComponent<BoxCollider>()->SetSize(size);
  return n;
}

TEST(NavMeshTest, BuildsFromCollidersOnTheMaskAndSamplesTheNearestPoint) {
  Engine engine;
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 31);
  Box("Far", {40, -0.5f, 0}, {6, 1, 6}, 0);  // not on the mask
  Bounds bounds({0, 0, 0}, {512, 512, 512});
  std::vector<NavMeshBuildSource> sources;
  // Bit 31 of the mask selects layer 31. The far box lies well inside the bounds, so the mask
  // alone keeps it out.
  NavMeshBuilder::CollectSources(bounds, 1 << 31, 0, sources);
  ASSERT_EQ(sources.size(), 1u);
  auto data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByIndex(0), sources, bounds, {0, 0, 0},
                                               glm::quat(1, 0, 0, 0));
  ASSERT_GT(data->polygonCount(), 0);
  NavMeshDataInstance inst = NavMesh::AddNavMeshData(data);
  EXPECT_TRUE(inst.valid());

  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({1, 0.8f, 1}, hit, 2.0f, 1));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
  EXPECT_NEAR(hit.position.x, 1.0f, 0.3f);
  EXPECT_TRUE(hit.hit);
  EXPECT_FALSE(NavMesh::SamplePosition({40, 0.5f, 0}, hit, 2.0f, NavMesh::AllAreas));  // not built there
  EXPECT_FALSE(NavMesh::SamplePosition({1, 0.8f, 1}, hit, 2.0f, 0));                   // no area selected
  // The floor is 5 units below the point and the search reaches only 2.
  EXPECT_FALSE(NavMesh::SamplePosition({1, 5.0f, 1}, hit, 2.0f, 1));                   // too far
  // The edge is kept an agent radius away from the floor's border.
  ASSERT_TRUE(NavMesh::SamplePosition({4.9f, 0.2f, 0}, hit, 2.0f, 1));
  // The floor ends at x = 5, so a point sampled from 4.9 has to move inward.
  EXPECT_LT(hit.position.x, 4.7f);

  // Removal also resets the caller's handle, which is why inst turns invalid.
  NavMesh::RemoveNavMeshData(inst);
  EXPECT_FALSE(inst.valid());
  EXPECT_FALSE(NavMesh::SamplePosition({1, 0.8f, 1}, hit, 2.0f, 1));
}

TEST(NavMeshTest, AsyncUpdateReplacesTheDataAndCompletesOnTheMainThread) {
  Engine engine;
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 31);
  Bounds bounds({0, 0, 0}, {512, 512, 512});
  std::vector<NavMeshBuildSource> sources;
  NavMeshBuilder::CollectSources(bounds, 1 << 31, 0, sources);
  auto data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByIndex(0), sources, bounds, {0, 0, 0},
                                               glm::quat(1, 0, 0, 0));
  NavMeshDataInstance inst = NavMesh::AddNavMeshData(data);
  // Added after the build, so the mesh does not cover it until the update has landed.
  Box("New", {30, -0.5f, 0}, {8, 1, 8}, 31);
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({30, 0.5f, 0}, hit, 2.0f, 1));

  NavMeshBuilder::CollectSources(bounds, 1 << 31, 0, sources);
  // Two and not three: collecting clears the list first instead of adding to the floor found
  // earlier.
  EXPECT_EQ(sources.size(), 2u);
  auto op = NavMeshBuilder::UpdateNavMeshDataAsync(data, NavMesh::GetSettingsByIndex(0), sources, bounds);
  int completions = 0;
  // The handler is added before any frame runs, so it is in place when the update completes.
  op->completed.Add([&] { ++completions; });
  // On the virtual clock the update lands in the next frame, however long the worker takes, so a
  // headless run does not depend on the machine's load.
  EXPECT_FALSE(op->isDone());
  engine.RunFrames(1);
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(completions, 1);
  EXPECT_GT(data->polygonCount(), 1);
  EXPECT_TRUE(NavMesh::SamplePosition({30, 0.5f, 0}, hit, 2.0f, 1));
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0.5f, 0}, hit, 2.0f, 1));
  // The update changes the data object in place, so the instance added earlier stays valid and
  // serves the new mesh without being added again.
  EXPECT_TRUE(inst.valid());
}

// Without sources the builder returns a real object with no polygons instead of null, so callers
// can add it like any other data; sampling then finds nothing.
TEST(NavMeshTest, NothingWalkableGivesEmptyDataNotACrash) {
  Engine engine;
  std::vector<NavMeshBuildSource> none;
  auto data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByIndex(0), none, Bounds({0, 0, 0}, {10, 10, 10}),
                                               {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->polygonCount(), 0);
  EXPECT_TRUE(NavMesh::AddNavMeshData(data).valid()) << "empty data is still added";
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5.0f, NavMesh::AllAreas));
}

}  // namespace
