// The desktop settings file: the remembered quality level (and the one held back) survives a save, and a stored level that is not
// one is forgotten without losing the rest of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/desktop/DesktopSettings.h"
#include "engine/platform/TemporaryFolder.h"
#include "tests/support/TestSupport.h"

using app::desktop::DesktopSettings;

namespace {

struct StoredLevel {
  const char* name;
  const char* text;  // the file
  int level;         // what Load gives
  int heldBack = -1;
};

class DesktopSettingsQualityTest : public ::testing::TestWithParam<StoredLevel> {};

TEST_P(DesktopSettingsQualityTest, KeepsAValidLevelAndForgetsAnyOther) {
  std::string dir = engine::platform::MakeTemporaryFolder("desktop-settings");
  std::string file = DesktopSettings::FileIn(dir);
  std::ofstream(file) << GetParam().text;
  DesktopSettings settings = DesktopSettings::Load(file);
  EXPECT_EQ(settings.qualityLevel, GetParam().level);
  EXPECT_EQ(settings.qualityHeldBack, GetParam().heldBack);
  EXPECT_FALSE(settings.vibration);  // the rest of the file is still read
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DesktopSettingsQualityTest,
    ::testing::Values(StoredLevel{"None", R"({"vibration": false})", -1},
                      StoredLevel{"Lowest", R"({"vibration": false, "qualityLevel": 0})", 0},
                      StoredLevel{"Top", R"({"vibration": false, "qualityLevel": 5})", 5},
                      StoredLevel{"AboveTheTop", R"({"vibration": false, "qualityLevel": 6})", -1},
                      StoredLevel{"Negative", R"({"vibration": false, "qualityLevel": -7})", -1},
                      StoredLevel{"NotANumber", R"({"vibration": false, "qualityLevel": "High"})", -1},
                      StoredLevel{"HeldBack", R"({"vibration": false, "qualityLevel": 0, "qualityHeldBack": 1})", 0, 1},
                      StoredLevel{"HeldBackAboveTheTop", R"({"vibration": false, "qualityLevel": 0, "qualityHeldBack": 9})", 0, -1}),
    [](const ::testing::TestParamInfo<StoredLevel>& info) { return std::string(info.param.name); });

TEST(DesktopSettingsTest, TheChosenLevelSurvivesASave) {
  std::string dir = engine::platform::MakeTemporaryFolder("desktop-settings");
  std::string file = DesktopSettings::FileIn(dir);
  DesktopSettings settings;
  settings.qualityLevel = 2;
  settings.qualityHeldBack = 3;
  ASSERT_TRUE(settings.Save(file));
  EXPECT_EQ(DesktopSettings::Load(file).qualityLevel, 2);
  EXPECT_EQ(DesktopSettings::Load(file).qualityHeldBack, 3);
  std::filesystem::remove_all(dir);
}

// A file that is not JSON is replaced by the defaults; a file with one bad field keeps the rest, and the
// warning says which of the two happened. Both keep a copy of the damaged file.
TEST(DesktopSettingsTest, ADamagedFileIsKeptAndTheWarningSaysWhatWasRead) {
  struct Case {
    const char* text;
    bool vibration;
    const char* says;
  };
  const Case cases[] = {
      {R"({"vibration": false, "windowWidth)", true, "using defaults"},
      {R"({"vibration": false, "windowWidth": "wide"})", false, "those settings keep their defaults"},
  };
  for (const auto& c : cases) {
    std::string dir = engine::platform::MakeTemporaryFolder("desktop-settings");
    std::string file = DesktopSettings::FileIn(dir);
    std::ofstream(file) << c.text;
    tests::LogCapture log;
    DesktopSettings settings = DesktopSettings::Load(file);
    EXPECT_EQ(settings.vibration, c.vibration) << c.text;
    EXPECT_EQ(settings.windowWidth, DesktopSettings().windowWidth) << c.text;
    EXPECT_EQ(log.Count(c.says), 1) << c.text;
    EXPECT_TRUE(std::filesystem::exists(file + ".unreadable")) << c.text;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
