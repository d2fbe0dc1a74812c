#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/data/DynamicDataContainer.h"
#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManagerT.h"
#include "tests/support/TestSupport.h"

namespace tests {

// The framework's own root: the framework's start-up order over its plain data containers, nothing of
// the game. The framework test scenes hold it on their "Root" object.
class FrameworkRoot : public ru::tovrik::core::GameManagerT<ru::tovrik::core::Data::Static::StaticDataContainer,
                                                            ru::tovrik::core::Data::Dynamic::DynamicDataContainer> {
 public:
  template <class V>
  void Visit(V&) {}
};

// An assets folder for the framework alone: the shipped project settings and resources (the framework's
// windows, records, texts and sounds), with the framework's test scenes and static data
// (tests/support/framework/) in place of the game's. The layer above adds its own shipped scenes by name
// ("Start") in place of the framework's. Removed when destroyed.
class FrameworkAssets {
 public:
  explicit FrameworkAssets(const std::vector<std::string>& shippedScenes = {});
  ~FrameworkAssets();
  FrameworkAssets(const FrameworkAssets&) = delete;
  FrameworkAssets& operator=(const FrameworkAssets&) = delete;
  const std::string& dir() const { return _dir; }

 private:
  std::string _dir;
};

// EngineTest with the framework's "SampleScene" loaded: its root has registered every framework manager
// (the start-up has run) over the framework's test static data.
class FrameworkTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new engine over the same data folder (for "second start" tests).
  void RestartEngine();
  std::string dataDir;

 private:
  void StartEngine();
  std::unique_ptr<FrameworkAssets> _assets;
};

}  // namespace tests
