/*
 * Gives tests a log recorder, a folder of minimal scenes and a basic engine fixture. The recorder
 * listens from construction to destruction, so the fixture creates it before the engine and drops
 * it after, which also catches lines logged while the engine starts and stops.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/scene/SceneManager.h"

namespace tests {

LogCapture::LogCapture() {
  if (!std::getenv("TOVRIK_TEST_LOG")) engine::Log::SetConsoleEnabled(false);
  // The listener keeps this object's address, so the capture must stay where it is until the
  // destructor removes the listener.
  _id = engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { _lines.push_back(line); });
}

LogCapture::~LogCapture() {
  engine::Log::RemoveListener(_id);
  engine::Log::SetConsoleEnabled(true);
}

int LogCapture::Count(const std::string& text) const {
  int n = 0;
  for (auto& line : _lines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

PlainSceneAssets::PlainSceneAssets(const std::vector<std::string>& sceneNames) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "tovrik-scenes-XXXXXX").string();
  // mkdtemp replaces the six X characters inside pattern itself, which is why pattern is a
  // writable string.
  _dir = mkdtemp(pattern.data());
  fs::create_directories(fs::path(_dir) / "Scenes");
  fs::copy_file(fs::path(TOVRIK_ASSETS_DIR) / "ProjectSettings.json", fs::path(_dir) / "ProjectSettings.json");
  for (const std::string& name : sceneNames)
    std::ofstream(fs::path(_dir) / "Scenes" / (name + ".json"))
        << R"({"type":"Scene","roots":[{"name":"Main Camera","tag":"MainCamera","components":[{"type":"Camera"}]}]})";
}

PlainSceneAssets::~PlainSceneAssets() {
  std::error_code ec;
  std::filesystem::remove_all(_dir, ec);
}

engine::EngineOptions PlainSceneAssets::Options() const {
  engine::EngineOptions options;
  options.assetsDir = _dir;
  return options;
}

void EngineTest::SetUp() {
  log = std::make_unique<LogCapture>();
  engine = std::make_unique<engine::Engine>();
}

void EngineTest::TearDown() {
  engine.reset();
  log.reset();
}

}  // namespace tests
