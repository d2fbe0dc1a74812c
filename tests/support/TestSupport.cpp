#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "engine/scene/SceneManager.h"

namespace tests {

LogCapture::LogCapture() {
  if (!std::getenv("TOVRIK_TEST_LOG")) engine::Log::SetConsoleEnabled(false);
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

void EngineTest::SetUp() {
  log = std::make_unique<LogCapture>();
  engine = std::make_unique<engine::Engine>();
}

void EngineTest::TearDown() {
  engine.reset();
  log.reset();
}

}  // namespace tests
