// Scene loading: notifications, survivors, malformed scenes, background loading with held activation.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

class SceneManagerTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The base class has already made an engine. It is destroyed first, because the assignment
    // alone would build the second engine while the first still lives.
    engine.reset();
    engine = std::make_unique<engine::Engine>(scenes.Options());
  }
  tests::PlainSceneAssets scenes{{"ShopScene"}};
};

TEST_F(SceneManagerTest, LoadReplacesObjectsButKeepsSurvivors) {
  auto* keeper = engine::Node::Create("Keeper");
  keeper->DontDestroyOnLoad();
  auto* goner = engine::Node::Create("Goner");
  // The weak reference turns false once its node is destroyed, while the plain pointer would
  // dangle and could not be asked.
  engine::Ref<engine::Node> goneRef(goner);
  std::vector<std::string> events;
  E().scenes().sceneUnloaded.Add([&](engine::Scene* s) { events.push_back("unloaded " + s->name()); });
  E().scenes().sceneLoaded.Add([&](engine::Scene* s, engine::LoadSceneMode) { events.push_back("loaded " + s->name()); });
  ASSERT_TRUE(E().scenes().LoadScene("ShopScene"));
  EXPECT_EQ(E().activeScene().name(), "Untitled");  // at the end of the frame
  Frames(1);
  EXPECT_EQ(E().activeScene().name(), "ShopScene");
  EXPECT_EQ(E().activeScene().buildIndex(), 2);
  EXPECT_FALSE(goneRef);
  EXPECT_TRUE(keeper->IsAlive());
  // The order counts too: listeners hear of the old scene's end before the new scene's arrival.
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Untitled", "loaded ShopScene"}));
}

TEST_F(SceneManagerTest, UnknownSceneIsRefused) {
  EXPECT_FALSE(E().scenes().LoadScene("Nowhere"));
  EXPECT_FALSE(E().scenes().LoadScene(99));
  EXPECT_TRUE(log->Contains("Nowhere"));
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsBelowCompletionUntilAllowed) {
  auto op = E().scenes().LoadSceneAsync(2);
  ASSERT_TRUE(op);
  // Set before any frame runs, so the load cannot activate the scene before it is held back.
  op->allowSceneActivation = false;
  // The worker thread runs on real time; give it up to two real seconds.
  for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
    // Frames let the engine take in the worker's progress, and the sleep gives the worker real
    // time to make some.
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(op->progress(), 0.9f);
  // Ten more frames show that 0.9 is a held value and not just a moment on the way to 1.
  Frames(10);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(E().activeScene().name(), "Untitled");
  op->allowSceneActivation = true;
  // The loading work is done by now, so a single frame is enough to activate the scene and finish
  // the operation.
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(E().activeScene().name(), "ShopScene");
}

}  // namespace
