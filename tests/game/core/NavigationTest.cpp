// Run-time navigation build and random points on it.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/Layers.h"
#include "game/core/NavBuilderHelper.h"
#include "game/core/NavMeshUtils.h"
#include "tests/support/TestSupport.h"

using namespace ru::tovrik::game;

// Builds navigation from box colliders on the chosen layers, then asks for random points on it.
// The builder keeps its data and the handle of the added data in static members, which outlive a
// single test, so TearDown clears both before the engine goes. One test builds at once and
// samples; the other runs the rebuild as a routine and waits for its log lines.
class NavigationTest : public tests::EngineTest {
 protected:
  void TearDown() override {
    NavBuilderHelper::NavMeshData.reset();
    NavBuilderHelper::NavMeshDataInstance = {};
    EngineTest::TearDown();
  }
};

TEST_F(NavigationTest, BuildsFromTheMaskedLayersAndSamplesPointsOnTheFloor) {
  engine::Node* floor = engine::Node::Create("Floor");
  floor->SetLayer(k::Layers::GROUND);
  // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height expected of the
  // sampled points.
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  // The crate's layer is outside the mask, so two colliders exist but one source is counted.
  engine::Node* other = engine::Node::Create("Crate");
  other->SetLayer(k::Layers::DEFAULT);
  other->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});

  // No navigation yet: no point.
  EXPECT_EQ(NavMeshUtils::GetRandomPosition({0, 0, 0}, 2.0f), glm::vec3(0.0f));

  NavBuilderHelper::Build(1 << k::Layers::GROUND);
  EXPECT_TRUE(log->Contains("Sources found: 1"));
  ASSERT_TRUE(NavBuilderHelper::NavMeshData);
  EXPECT_GT(NavBuilderHelper::NavMeshData->polygonCount(), 0);
  EXPECT_TRUE(NavBuilderHelper::NavMeshDataInstance.valid());
  for (int i = 0; i < 10; ++i) {
    glm::vec3 p = NavMeshUtils::GetRandomPosition({2, 0, 2}, 3.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.3f);
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(2, 2)), 6.0f);
  }
  // A second build replaces the added data.
  engine::NavMeshDataInstance first = NavBuilderHelper::NavMeshDataInstance;
  // The copied handle must turn invalid here, which shows that the old data was removed and not
  // merely joined by the new.
  NavBuilderHelper::Build(1 << k::Layers::GROUND);
  EXPECT_FALSE(first.valid());
  EXPECT_TRUE(NavBuilderHelper::NavMeshDataInstance.valid());
}

TEST_F(NavigationTest, BackgroundUpdateWithLayerMaskZeroFindsNoSources) {
  engine::Node* floor = engine::Node::Create("Floor");
  floor->SetLayer(k::Layers::GROUND);
  floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
  NavBuilderHelper::Build(1 << k::Layers::GROUND);
  engine::Node* host = engine::Node::Create("Host");
  auto* behaviour = host->AddComponent<engine::Behaviour>();
  // Drops the first build's lines, so the ones awaited below can only come from the update.
  log->Clear();
  behaviour->StartRoutine(NavBuilderHelper::UpdateNavmeshDataAsync(0));
  // The rebuild runs on a worker thread: give it real time, a frame at a time.
  for (int i = 0; i < 1000 && !log->Contains("Update finished "); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(log->Contains("Update finished "));
  EXPECT_TRUE(log->Contains("Sources found: 0"));
}
