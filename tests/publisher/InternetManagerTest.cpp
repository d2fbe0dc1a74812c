// Connectivity: the change event fires once per change, not per physics step.
#include <gtest/gtest.h>

#include "core/managers/InternetManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Reachability.h"

namespace {

using engine::platform::NetworkReachability;

TEST(InternetManager, RaisesItsEventOncePerChange) {
  // Set before the engine exists, so that the manager's first step already finds a connection.
  engine::platform::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
  {
    // The inner scope ends the engine, and the manager with it, before the override is lifted
    // below.
    engine::Engine engine;
    auto* manager = engine::Node::Create("Root")->AddComponent<ru::tovrik::core::InternetManager>();
    int changes = 0;
    manager->InternetAvailableChanged.Add([&] { ++changes; });
    EXPECT_FALSE(manager->InternetAvailable()) << "starts unconnected";
    engine.RunFor(1.0);
    EXPECT_TRUE(manager->InternetAvailable());
    EXPECT_EQ(changes, 1) << "a connected device reports once at its first step";
    engine::platform::SetReachabilityOverride(NetworkReachability::NotReachable);  // flight mode on
    engine.RunFor(1.0);
    EXPECT_FALSE(manager->InternetAvailable());
    engine::platform::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    engine.RunFor(1.0);
    EXPECT_TRUE(manager->InternetAvailable());
    // One event each for connected, lost and regained. Every RunFor covers a full second of steps,
    // so an event per step would give a far higher count.
    EXPECT_EQ(changes, 3);
  }
  engine::platform::SetReachabilityOverride(std::nullopt);
}

}  // namespace
