// tovrik analyze-levels and the margin checks of check-levels, on small levels made by the test from a
// fixed side-view level (tests/app/data/SideViewLevel.json, one slide bridge over one gap) put in place of
// level 1 in a copy of the content folder.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TovrikProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Level 1's template (the fixed side-view level) and solution, edited.
struct Level1 {
  fs::path assets;
  json level;
  explicit Level1(const fs::path& assetsDir) : assets(assetsDir) {
    level = json::parse(tests::ReadText(fs::path(TOVRIK_SOURCE_DIR) / "tests/app/data/SideViewLevel.json"));
  }
  fs::path templateFile() const { return assets / "Resources/Prefabs/Levels/Level01.json"; }
  json& Child(const std::string& name) {
    for (auto& c : level["root"]["children"])
      if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
  }
  void Save(double tapTime) {
    std::ofstream(templateFile()) << level.dump(1);
    std::ofstream(assets / "Resources/Levels/Solutions/Level01.json")
        << json{{"level", "Level01"}, {"taps", {{{"time", tapTime}, {"button", "Button1"}}}}}.dump();
  }

  // The bridge over the gap slides in at the tap, which also opens a trapdoor that carries the hero at
  // the start (the start platform ends at x = -3, the hero starts at -6.2): tapped while he still stands
  // on the trapdoor, he falls onto spikes; tapped too late, the bridge is not there when he reaches the
  // gap. So the tap wins between the moment he leaves the trapdoor (which `trapdoorEnd` sets) and the
  // bridge's slide time before he reaches the gap (which stays where it is).
  void MakeTrapdoor(double trapdoorEnd) {
    const double left = -7.0, right = -3.0;
    json& platform = Child("Platform");
    double width = right - trapdoorEnd;
    platform["position"][0] = (trapdoorEnd + right) / 2;
    platform["components"][0]["Size"][0] = width;
    platform["children"][0]["scale"][0] = width;
    json trapdoor = Child("SlideBridge");
    trapdoor["name"] = "Trapdoor";
    trapdoor["position"] = {(left + trapdoorEnd) / 2, 1.75, 0.0};
    trapdoor["components"][0]["Size"][0] = trapdoorEnd - left;
    trapdoor["children"][0]["scale"][0] = trapdoorEnd - left;
    for (auto& c : trapdoor["components"])
      if (c["type"] == "Level10Platform") c["IncreaseAnimation"] = "Trapdoor/In", c["DecreaseAnimation"] = "Trapdoor/Out";
    for (auto& child : trapdoor["children"])
      for (auto& c : child["components"])
        if (c["type"] == "TweenOnEnable") {
          c["Target"] = "Trapdoor";
          c["Value"] = {0, 0, -c["Value"][2].get<double>()};  // slides out of the lane, away from the camera
        }
    json pit = Child("Spikes");
    pit["name"] = "PitSpikes";
    pit["position"] = {(left + trapdoorEnd) / 2, 0.3, 0};
    level["root"]["children"].push_back(trapdoor);
    level["root"]["children"].push_back(pit);
    Child("Button1")["components"][0]["OnClick"].push_back({{"target", "Trapdoor"}, {"type", "Level10Platform"}, {"method", "Move"}});
  }
};

json AnalyzeLevel1(const fs::path& assets, const tests::TempFolder& dir, int* status) {
  std::string out = tests::Tovrik("analyze-levels --level 1 --span 2000 --assets " + assets.string() + " --data-dir " + dir.str() +
                                      " --out " + (dir.path / "analysis").string(),
                                  status, false);
  size_t end = out.find('\n');
  json first = json::parse(out.substr(0, end), nullptr, false);
  return first.is_object() ? first : json{{"output", out}};
}

TEST(AnalyzeLevelsCommand, FindsTheWinningWindowThatTheLevelIsBuiltWith) {
  // Two trapdoors, the second 0.8 m longer: the window opens later by the hero's walk over 0.8 m and
  // closes at the same time (the gap did not move).
  double from[2], to[2];
  const double trapdoorEnds[2] = {-5.4, -4.6};
  for (int k = 0; k < 2; ++k) {
    tests::TempFolder dir("tovrik-analyze");
    Level1 level(tests::CopyAssets(dir));
    level.MakeTrapdoor(trapdoorEnds[k]);
    level.Save(1.8);
    int status = -1;
    json result = AnalyzeLevel1(level.assets, dir, &status);
    ASSERT_EQ(status, 0) << result.dump();
    ASSERT_EQ(result["kind"], "level") << result.dump();
    const json& window = result["taps"][0]["window"];
    ASSERT_TRUE(window.is_object()) << result.dump();
    EXPECT_FALSE(window["openBefore"].get<bool>()) << result.dump();
    EXPECT_FALSE(window["openAfter"].get<bool>()) << result.dump();
    from[k] = window["fromMs"].get<double>();
    to[k] = window["toMs"].get<double>();
    EXPECT_LT(from[k], 1800);
    EXPECT_GT(to[k], 1800);
    EXPECT_EQ(result["noTaps"]["won"], false);
    EXPECT_TRUE(result["designErrors"].empty()) << result.dump();
    // The CSV row and the charts.
    std::string csv = tests::ReadText(dir.path / "analysis/levels.csv");
    EXPECT_NE(csv.find("\n1,Level01,1,Button1,1800," + std::to_string(long(from[k])) + "," + std::to_string(long(to[k]))),
              std::string::npos)
        << csv;
    for (const char* chart : {"difficulty.png", "difficulty.svg", "level01.png"})
      EXPECT_GT(fs::file_size(dir.path / "analysis" / chart), 1000u) << chart;
  }
  // The hero walks about 1 to 1.8 m/s.
  EXPECT_GT(from[1] - from[0], 800 / 1.8) << from[0] << " " << from[1];
  EXPECT_LT(from[1] - from[0], 800 / 1.0) << from[0] << " " << from[1];
  EXPECT_NEAR(to[1], to[0], 40);
}

TEST(AnalyzeLevelsCommand, CheckLevelsFailsAWinWithoutTapsAndASolutionTooCloseToLosing) {
  struct Case {
    const char* what;
    std::function<void(Level1&)> make;
    std::string reason;
  } cases[] = {
      {"the bridge is already across the gap",
       [](Level1& l) {
         l.Child("SlideBridge")["position"][2] = 0.0;
         l.Save(0.4);
       },
       "won without any tap"},
      // The tap a few hundredths of a second before the late edge found above (the gap is reached
      // about 3.2 s in, the bridge slides for 0.6 s).
      {"the tap just before the bridge comes too late",
       [](Level1& l) {
         l.MakeTrapdoor(-5.4);
         l.Save(2.56);
       },
       "the solution sits within 40 ms of losing: tap 1 (Button1 at 2.56 s) moved by +"},
  };
  for (const auto& c : cases) {
    tests::TempFolder dir("tovrik-checklevels");
    Level1 level(tests::CopyAssets(dir));
    c.make(level);
    int status = -1;
    std::string out = tests::Tovrik("check-levels --level 1 --assets " + level.assets.string() + " --data-dir " + dir.str(), &status);
    EXPECT_EQ(status, 1) << c.what << "\n" << out;
    EXPECT_NE(out.find("FAIL"), std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.what << "\n" << out;
  }
}

TEST(AnalyzeLevelsCommand, RefusesBadArgumentsBeforePlaying) {
  tests::TempFolder dir("tovrik-analyze-args");
  for (const std::string& args : std::vector<std::string>{"--jobs 0", "--step 0", "--span -5", "--level 999", "--assets " + dir.str() + "/none"}) {
    int status = -1;
    std::string out = tests::Tovrik("analyze-levels " + args + " --data-dir " + dir.str(), &status);
    EXPECT_EQ(status, 2) << args << "\n" << out;
  }
}

}  // namespace
