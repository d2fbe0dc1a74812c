#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tests {

// Collects log lines while alive (and keeps the console quiet unless TOVRIK_TEST_LOG is set).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return _lines; }
  // Number of lines containing text.
  int Count(const std::string& text) const;
  bool Contains(const std::string& text) const { return Count(text) > 0; }
  void Clear() { _lines.clear(); }

 private:
  int _id;
  std::vector<std::string> _lines;
};

// An assets folder with the shipped project settings (so the scene build list) and scenes of the given
// names that hold nothing but a camera: scene loading tested on the engine alone. Removed when destroyed.
class PlainSceneAssets {
 public:
  explicit PlainSceneAssets(const std::vector<std::string>& sceneNames);
  ~PlainSceneAssets();
  PlainSceneAssets(const PlainSceneAssets&) = delete;
  PlainSceneAssets& operator=(const PlainSceneAssets&) = delete;
  const std::string& dir() const { return _dir; }
  // Engine options that load from this folder.
  engine::EngineOptions Options() const;

 private:
  std::string _dir;
};

// A fresh headless engine (virtual clock, temporary data folder, null renderer) for every test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  engine::Engine& E() { return *engine; }
  // Frames at 60 fps of the virtual clock.
  void Frames(int n) { engine->RunFrames(n); }
  void Seconds(double s) { engine->RunFor(s); }

  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<LogCapture> log;
};

}  // namespace tests

