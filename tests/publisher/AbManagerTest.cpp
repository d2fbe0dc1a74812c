// Asset bundles: dependencies loaded once and one level deep, the copy rules of the two load forms,
// Unload and ClearAb, and the refusal of unsafe or broken input.
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Texture.h"
#include "publisher/AbManager.h"

namespace {

namespace fs = std::filesystem;
using ru::tovrik::publisher::AbManager;
using ru::tovrik::publisher::AssetBundle;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next step reads it. An existing file is replaced.
  std::ofstream(file) << text;
}

class AbManagerTest : public ::testing::Test {
 protected:
  // Writes three source folders that form a chain, levels needs props and props needs materials,
  // and builds them into bundles. The manager is then pointed at the output folder, so each test
  // starts with nothing loaded.
  void SetUp() override {
    root = fs::path(engine.dataDir()) / "bundles";
    fs::path src = root / "src";
    Write(src / "materials" / "Red.json", R"({"color":"red"})");
    Write(src / "props" / "Crate.json", R"({"type":"Prefab","root":{"name":"Crate","children":[{"name":"Lid"}]}})");
    Write(src / "props" / "notes.txt", "crates stack");
    Write(src / "props" / "bundle.json", R"({"dependencies":["materials"]})");
    Write(src / "levels" / "Level1.txt", "level one");
    // 4 x 2 pixels of four bytes each, 32 bytes in all; no two pixels are alike, so a copy with
    // swapped rows or columns would not compare equal.
    engine::WritePng((src / "materials" / "Stripes.png").string(), 4, 2,
                     std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255,
                                          1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255});
    Write(src / "levels" / "bundle.json", R"({"dependencies":["props"]})");
    std::vector<std::string> made;
    std::string error;
    ASSERT_TRUE(ru::tovrik::publisher::BuildBundles(src.string(), (root / "out").string(), made, error)) << error;
    // The three folders come in name order, followed by the main bundle "Android", which holds the
    // manifest of dependencies.
    EXPECT_EQ(made, (std::vector<std::string>{"levels", "materials", "props", "Android"}));
    ab = AbManager::GetInstance();
    ab->streamingAssetsPath = (root / "out").string();
  }

  // The counter is static and keeps growing from test to test, so only the difference from the
  // value taken at construction says anything about this test.
  uint64_t Opened() const { return AssetBundle::filesOpened() - openedBefore; }

  engine::Engine engine;
  fs::path root;
  AbManager* ab = nullptr;
  uint64_t openedBefore = AssetBundle::filesOpened();
};

TEST_F(AbManagerTest, IsASelfCreatingSurvivor) {
  EXPECT_EQ(AbManager::GetInstance(), ab);
  EXPECT_EQ(ab->node()->name, "ru.tovrik.publisher.AbManager");
  EXPECT_EQ(ab->node()->scene(), &engine.persistentScene());
}

// Follows the count of opened files through a whole life cycle: 3 after the first load, still 3
// for repeated loads, 4 after props was unloaded and loaded again, 6 after everything was cleared.
TEST_F(AbManagerTest, LoadsDirectDependenciesOnceAndKeepsBundles) {
  engine::Node* crate = ab->LoadRes<engine::Node>("props", "Crate");
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->name, "Crate");
  EXPECT_TRUE(crate->Find("Lid"));
  EXPECT_EQ(Opened(), 3u) << "main bundle, materials, props";
  auto notes = ab->LoadRes<engine::TextAsset>("props", "notes");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->text, "crates stack");
  EXPECT_EQ(ab->LoadRes<engine::TextAsset>("props", "notes"), notes) << "the asset itself, not a copy";
  EXPECT_NE(ab->LoadRes<engine::Node>("props", "Crate"), crate) << "a template gives a new instance";
  EXPECT_EQ(Opened(), 3u) << "nothing is read twice";

  // Only the named bundle goes; its dependency materials stays loaded, which is why the next load
  // opens one file and not two.
  ab->Unload("props");
  EXPECT_EQ(notes->text, "crates stack") << "assets taken stay alive";
  EXPECT_TRUE(ab->LoadRes<engine::TextAsset>("props", "notes"));
  EXPECT_EQ(Opened(), 4u) << "props again, materials stayed";

  // Drops the main bundle as well, so the next load opens two files, the main bundle and
  // materials: 4 + 2 = 6.
  ab->ClearAb();
  EXPECT_FALSE(ab->mainAb);
  EXPECT_TRUE(ab->LoadRes<engine::TextAsset>("materials", "Red"));
  EXPECT_EQ(Opened(), 6u) << "the main bundle and its manifest are read again";
}

// The chain is levels, props, materials. Loading from levels brings in props, but the dependencies
// of props are not followed in turn, so whoever needs materials must load it by itself.
TEST_F(AbManagerTest, DependenciesAreFollowedOneLevelOnly) {
  auto level = ab->LoadRes<engine::TextAsset>("levels", "Level1");
  ASSERT_TRUE(level);
  EXPECT_TRUE(ab->abDic.count("props"));
  EXPECT_FALSE(ab->abDic.count("materials"));
  EXPECT_EQ(ab->bundleManifest->GetDirectDependencies("levels"), std::vector<std::string>{"props"});
}

TEST_F(AbManagerTest, TexturesAreTheAssetSynchronouslyAndADuplicateAsynchronously) {
  auto texture = ab->LoadRes<engine::Texture>("materials", "Stripes");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(ab->LoadRes<engine::Texture>("materials", "Stripes"), texture);
  std::shared_ptr<engine::Texture> copy;
  ab->LoadResAsync<engine::Texture>("materials", "Stripes", [&](std::shared_ptr<engine::Texture> t) { copy = t; });
  // Bounded wait: up to 2000 rounds of one frame and a sleep of at least 1 ms. The frames let the
  // engine deliver the callback, and if it never comes, the assertion below fails instead of the
  // test hanging.
  for (int i = 0; i < 2000 && !copy; ++i) {
    engine.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, texture);
  // Equal pixels behind a different pointer show that the duplicate is a full copy and not a
  // second handle to the cached texture.
  EXPECT_EQ(copy->pixels(), texture->pixels());
}

TEST_F(AbManagerTest, AsynchronousLoadsHandOutCopies) {
  auto original = ab->LoadRes<engine::TextAsset>("props", "notes");
  std::shared_ptr<engine::TextAsset> copy;
  engine::Node* instance = nullptr;
  bool calledBack = false;
  ab->LoadResAsync<engine::TextAsset>("props", "notes", [&](std::shared_ptr<engine::TextAsset> t) {
    copy = t;
    calledBack = true;
  });
  ab->LoadResAsync<engine::Node>("props", "Crate", [&](engine::Node* n) { instance = n; });
  // Callers may rely on the callback not running before LoadResAsync returns when the names are
  // accepted. A refused name is different, as the last test shows.
  EXPECT_FALSE(calledBack) << "asynchronous: not inside the call";
  // The entry is read on a worker thread: give it real time between frames.
  for (int i = 0; i < 2000 && !(calledBack && instance); ++i) {
    engine.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(calledBack && instance);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, original) << "a duplicate";
  EXPECT_EQ(copy->text, original->text);
  EXPECT_EQ(instance->name, "Crate");
  // The cached asset is still the same object after the asynchronous load, so handing out a copy
  // did not replace it.
  EXPECT_EQ(ab->LoadRes<engine::TextAsset>("props", "notes"), original);
}

TEST_F(AbManagerTest, RefusesUnsafeNamesAndSurvivesBrokenBundles) {
  engine::Log::SetConsoleEnabled(false);
  // A real file beside the bundle folder, exactly where "../outside" leads. The load therefore has
  // to fail because of the name and not because nothing is there.
  Write(root / "outside", "not for us");
  for (const char* name : {"../outside", "..", "/etc/passwd", "props/../../outside", "a\\b", "", ".hidden", "x\ny"}) {
    EXPECT_FALSE(ab->LoadRes(name, "notes")) << name;
    // A refused name must not leave an empty entry in the dictionary either, since a later lookup
    // would take it for a loaded bundle.
    EXPECT_FALSE(ab->abDic.count(name));
  }
  EXPECT_EQ(Opened(), 0u) << "refused before any file is read";
  // Asset names inside a good bundle are checked too, and a well-formed but missing name gives the
  // same empty result.
  for (const char* asset : {"../notes", "notes/x", "", "..", "Missing"}) EXPECT_FALSE(ab->LoadRes("props", asset)) << asset;
  EXPECT_FALSE(ab->LoadRes("nosuchbundle", "x"));
  EXPECT_FALSE(ab->LoadRes<engine::Prefab>("props", "notes")) << "wrong type";

  Write(root / "out" / "broken", "this is not a zip file");
  EXPECT_FALSE(ab->LoadRes("broken", "x"));
  bool calledBack = false;
  // The flag becomes true only if the callback runs and its object is empty, so one check covers
  // both. There is no frame in between: the refusal is reported inside the call.
  ab->LoadResAsync("../outside", "x", [&](ru::tovrik::publisher::LoadedObject o) { calledBack = !o; });
  EXPECT_TRUE(calledBack) << "a refused asynchronous load reports an empty result";
  engine::Log::SetConsoleEnabled(true);
}

TEST(BundleBuild, RefusesBadSourceFolders) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  fs::path src = fs::temp_directory_path() / ("tovrik-bundle-src-" + std::to_string(::getpid()));
  fs::remove_all(src);
  Write(src / "a" / "bundle.json", R"({"dependencies":["nowhere"]})");
  std::vector<std::string> made;
  std::string error;
  EXPECT_FALSE(ru::tovrik::publisher::BuildBundles(src.string(), (src / "out").string(), made, error));
  EXPECT_NE(error.find("dependency"), std::string::npos) << error;
  // Clears the first case away; its unknown dependency would otherwise still be there to fail the
  // second build.
  fs::remove_all(src);
  Write(src / "a" / "X.json", "{}");
  // Assets are addressed without their extension, so X.json and X.txt would both answer to "X" and
  // the build has to refuse the pair.
  Write(src / "a" / "X.txt", "dup");
  EXPECT_FALSE(ru::tovrik::publisher::BuildBundles(src.string(), (src / "out2").string(), made, error));
  EXPECT_NE(error.find("duplicate"), std::string::npos) << error;
  fs::remove_all(src);
}

}  // namespace
