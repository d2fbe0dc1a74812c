// Process-wide hooks, slots and caches belong to the running engine: whatever one engine (one test) put in,
// the next starts without it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineLocal.h"
#include "engine/core/Random.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> ended;

struct Noted {
  std::string text = "fresh";
  ~Noted() { ended.push_back(text); }
};
engine::EngineLocal<Noted> noted;

TEST(EngineLocalTest, EachEngineGetsItsOwnValueAndEndsItWithItself) {
  ended.clear();
  {
    tests::LogCapture quiet;
    engine::Engine first;
    EXPECT_EQ(noted.Get().text, "fresh");
    noted.Get().text = "set by the first engine";
  }
  EXPECT_EQ(ended, (std::vector<std::string>{"set by the first engine"}));
  engine::Engine second;
  EXPECT_EQ(noted.Get().text, "fresh");
}

TEST(EngineLocalTest, TheStandInWithoutAnEngineIsDroppedWhenAnEngineStarts) {
  ended.clear();
  noted.Get().text = "set with no engine";
  engine::Engine engine;
  EXPECT_EQ(ended, (std::vector<std::string>{"set with no engine"}));
  EXPECT_EQ(noted.Get().text, "fresh");
}

// The engine's own process-wide state, each set under one engine and checked under the next.
TEST(EngineLocalTest, HooksSeedsAndCachesDoNotOutliveTheirEngine) {
  std::vector<int> firstDraws;
  std::shared_ptr<engine::Mesh> cube;
  std::shared_ptr<engine::Shader> lit;
  bool handedOver = false;
  {
    engine::Engine first;
    for (int i = 0; i < 3; ++i) firstDraws.push_back(engine::Random::Range(0, 1000000));
    engine::Random::InitState(99);
    engine::platform::SetOpenUrlHandler([&](const std::string&) { return handedOver = true, false; });
    cube = engine::Mesh::Primitive("Cube");
    lit = engine::Shader::Find("Lit");
    EXPECT_EQ(engine::Mesh::Primitive("Cube"), cube);  // cached within one engine
  }
  engine::Engine second;
  std::vector<int> secondDraws;
  for (int i = 0; i < 3; ++i) secondDraws.push_back(engine::Random::Range(0, 1000000));
  EXPECT_EQ(secondDraws, firstDraws);  // the seed of the first engine is gone
  tests::LogCapture log;
  EXPECT_TRUE(engine::platform::OpenUrl("https://example.org/"));  // headless: only logged
  EXPECT_FALSE(handedOver);
  EXPECT_TRUE(log.Contains("headless, not opened"));
  EXPECT_NE(engine::Mesh::Primitive("Cube"), cube);
  EXPECT_NE(engine::Shader::Find("Lit"), lit);
}

struct Counter : engine::EngineService {
  explicit Counter(engine::Engine&) {}
  int count = 0;
};

// A looked-up service is remembered per thread: the answer must follow a service made after a miss, and a
// later engine (even one built where the last one was) must not get the last engine's service.
TEST(EngineLocalTest, ServiceLookupsFollowNewServicesAndNewEngines) {
  tests::LogCapture quiet;
  Counter* firstCounter = nullptr;
  {
    engine::Engine first;
    EXPECT_EQ(first.TryService<Counter>(), nullptr);
    firstCounter = &first.Service<Counter>();
    EXPECT_EQ(first.TryService<Counter>(), firstCounter);
    firstCounter->count = 7;
  }
  auto second = std::make_unique<engine::Engine>();
  EXPECT_EQ(second->TryService<Counter>(), nullptr);
  EXPECT_EQ(second->Service<Counter>().count, 0);
  EXPECT_EQ(second->TryService<Counter>(), &second->Service<Counter>());
}

}  // namespace
