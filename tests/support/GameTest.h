#pragma once
#include <string>

#include "tests/support/TestSupport.h"

namespace tests {

// EngineTest with the level scene loaded and every manager registered (the root's start-up has run).
class GameTest : public EngineTest {
 protected:
  void SetUp() override;
  // Data folder kept across a restart of the engine (for "second start" tests).
  void RestartEngine();
  void TearDown() override;
  std::string dataDir;
};

}  // namespace tests
