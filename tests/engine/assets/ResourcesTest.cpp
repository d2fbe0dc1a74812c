// Which resource paths exist and which file serves each: answered from one listing of the content folder.
#include "engine/assets/Resources.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
 protected:
  // The settings file and folders must be in place before the engine is built, because assetsDir
  // points at them. mkdtemp rewrites the X's inside pattern, so that string has to be writable.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrik-resources-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(dir + "/Resources/Icons/Skins");
    fs::copy_file(std::string(TOVRIK_SOURCE_DIR) + "/assets/ProjectSettings.json", dir + "/ProjectSettings.json");
    engine::Log::SetConsoleEnabled(false);
    engine::EngineOptions options;
    options.assetsDir = dir;
    engine = std::make_unique<engine::Engine>(std::move(options));
  }
  // The engine goes first, while its content folder still exists. The error_code overload keeps a
  // failed cleanup from throwing out of the test.
  void TearDown() override {
    engine.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next query. It creates no folders, so the parent must exist.
  void Write(const std::string& path) { std::ofstream(dir + "/Resources/" + path) << "x"; }
  engine::Resources& resources() { return engine->resources(); }
  std::string dir;
  std::unique_ptr<engine::Engine> engine;
};

TEST_F(ResourcesTest, PathsResolveByExtensionOrderAndFoldersListSorted) {
  Write("Icons/Skins/Red.png");
  Write("Icons/Skins/Red.json");  // .json comes before .png
  // Just the last extension is cut off, so this file's path is Icons/Skins/Blue.Dark.
  Write("Icons/Skins/Blue.Dark.png");
  Write("Icons/Star.png");
  Write("Icons/Notes.md");  // not a resource type
  Write("Top.txt");
  fs::create_directories(dir + "/Resources/Linked");
  // A file reached through a linked folder is reported under the link's path, not the target's.
  fs::create_symlink(dir + "/Resources/Icons/Skins", dir + "/Resources/Linked/Skins");

  EXPECT_EQ(resources().FileFor("Icons/Skins/Red"), dir + "/Resources/Icons/Skins/Red.json");
  EXPECT_EQ(resources().FileFor("Icons/Skins/Blue.Dark"), dir + "/Resources/Icons/Skins/Blue.Dark.png");
  EXPECT_EQ(resources().FileFor("Icons//Star"), dir + "/Resources/Icons/Star.png");
  EXPECT_EQ(resources().FileFor("Linked/Skins/Red"), dir + "/Resources/Linked/Skins/Red.json");
  // In turn: an extension that is no resource type, a folder, a path with its extension, wrong
  // case, the empty path, a leading slash and a parent step.
  for (const char* absent : {"Icons/Notes", "Icons/Skins", "Icons/Star.png", "icons/star", "", "/Top", "Icons/../Top"})
    EXPECT_FALSE(resources().Exists(absent)) << absent;
  EXPECT_TRUE(resources().Exists("Top"));

  // Red has two files but is listed once, and Skins sorts before Star because k comes before t.
  std::vector<std::string> icons{"Icons/Skins/Blue.Dark", "Icons/Skins/Red", "Icons/Star"};
  EXPECT_EQ(resources().List("Icons"), icons);
  EXPECT_EQ(resources().List("Icons/"), icons);
  EXPECT_EQ(resources().List("Icons/Skins").size(), 2u);
  EXPECT_TRUE(resources().List("Icons/Sk").empty());  // a folder, not a name prefix
  EXPECT_TRUE(resources().List("Nowhere").empty());
}

TEST_F(ResourcesTest, FilesAddedOrRemovedWhileRunningAreSeenAfterARescanOrADroppedCache) {
  Write("Icons/Star.png");
  // This query makes the listing before the files change, so the later answers depend on Rescan
  // rather than on a first look.
  EXPECT_TRUE(resources().Exists("Icons/Star"));
  Write("Icons/Moon.png");
  fs::remove(dir + "/Resources/Icons/Star.png");
  resources().Rescan();
  EXPECT_TRUE(resources().Exists("Icons/Moon"));
  EXPECT_FALSE(resources().Exists("Icons/Star"));
  // Live reload drops what it reloads; new files come with it.
  Write("Icons/Sun.png");
  // The prefix matches nothing under Icons, yet Sun must appear: the listing is renewed whatever
  // prefix is dropped.
  resources().DropCache({"Prefabs/"});
  EXPECT_EQ(resources().List("Icons"), (std::vector<std::string>{"Icons/Moon", "Icons/Sun"}));
}

}  // namespace
