// Template expansion is bounded whatever the files say: cycles, nesting depth and node count give a
// clear error and leave nothing behind.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {

namespace fs = std::filesystem;

class TemplateBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrik-templates-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(dir + "/Resources/T");
    fs::copy_file(std::string(TOVRIK_SOURCE_DIR) + "/assets/ProjectSettings.json", dir + "/ProjectSettings.json");
  }
  void TearDown() override {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The root text is pasted unquoted into the wrapper, so it must be a complete JSON value.
  void Write(const std::string& name, const std::string& root) {
    std::ofstream(dir + "/Resources/T/" + name + ".json") << R"({"type":"Prefab","root":)" << root << "}";
  }
  // Instantiates T/<name>; the error logged, or "" when it built.
  std::string Build(const std::string& name) {
    engine.reset();  // a fresh engine: no template cached from before
    engine::EngineOptions options;
    options.assetsDir = dir;
    engine = std::make_unique<engine::Engine>(std::move(options));
    std::string error;
    // The listener writes into a local string by reference, so it has to be removed before this
    // function returns. Several errors are joined without a separator.
    int listener = engine::Log::AddListener([&](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Error) error += line;
    });
    // Counted after the engine has started, so roots it already has do not count as leftovers of
    // the build.
    size_t before = engine->activeScene().rootCount();
    engine::Node* node = engine::InstantiatePath("T/" + name);
    engine::Log::RemoveListener(listener);
    if (node) return "";
    // An EXPECT rather than an ASSERT, since a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(engine->activeScene().rootCount(), before) << name << ": a failed build leaves nothing";
    // A failure that logged nothing still gives a non-empty text, so callers can't mistake it for
    // a successful build.
    return error.empty() ? "(no error logged)" : error;
  }
  std::string dir;
  std::unique_ptr<engine::Engine> engine;
};

TEST_F(TemplateBounds, TemplatesThatReferToThemselvesAreCycles) {
  Write("Self", R"({"name":"Self","children":[{"prefab":"T/Self"}]})");
  Write("A", R"({"name":"A","children":[{"prefab":"T/B"}]})");
  // The way back to A lies under a plain node. The chain names templates only, so Deep does not
  // show in it.
  Write("B", R"({"name":"B","children":[{"name":"Deep","children":[{"prefab":"T/A"}]}]})");
  // Leaf is expanded and finished before the cycle is met, so it must be gone from the chain:
  // T/Twice -> T/Twice, with no T/Leaf between.
  Write("Twice", R"({"name":"Twice","children":[{"prefab":"T/Leaf"},{"prefab":"T/Twice"},{"prefab":"T/Twice"}]})");
  // Here the root itself is the reference, with no child list in between.
  Write("Variant", R"({"prefab":"T/Variant"})");
  Write("Leaf", R"({"name":"Leaf"})");
  Write("Shared", R"({"name":"Shared","children":[{"prefab":"T/Leaf"},{"prefab":"T/Leaf"}]})");
  struct Case {
    const char* name;
    const char* chain;
  } cases[] = {
      {"Self", "template cycle: T/Self -> T/Self"},
      {"A", "template cycle: T/A -> T/B -> T/A"},
      {"Twice", "template cycle: T/Twice -> T/Twice"},
      {"Variant", "template cycle: T/Variant -> T/Variant"},
  };
  for (const auto& c : cases) {
    std::string error = Build(c.name);
    EXPECT_NE(error.find(c.chain), std::string::npos) << c.name << ": " << error;
  }
  // The same template twice side by side is no cycle.
  EXPECT_EQ(Build("Shared"), "");
}

TEST_F(TemplateBounds, DeepNestingIsAnErrorAtAnyDepth) {
  // Each depth counts the wrapping nodes, and the leaf adds one more level. The large values would
  // risk exhausting the stack if reading or building recursed without a limit, so the error has to
  // come before that.
  for (int depth : {engine::MAX_TEMPLATE_DEPTH + 1, 5000, 200000}) {
    std::string root;
    for (int i = 0; i < depth; ++i) root += R"({"name":"N","children":[)";
    root += R"({"name":"Leaf"})";
    for (int i = 0; i < depth; ++i) root += "]}";
    Write("Deep", root);
    std::string error = Build("Deep");
    // The message is cut to 300 characters to keep a failure readable.
    EXPECT_NE(error.find("nest deeper than"), std::string::npos) << depth << ": " << error.substr(0, 300);
  }
  std::string root;
  // One wrapper fewer than the limit plus the leaf gives exactly MAX_TEMPLATE_DEPTH levels, which
  // must still build.
  for (int i = 0; i < engine::MAX_TEMPLATE_DEPTH - 1; ++i) root += R"({"name":"N","children":[)";
  root += R"({"name":"Leaf"})";
  for (int i = 0; i < engine::MAX_TEMPLATE_DEPTH - 1; ++i) root += "]}";
  Write("Fits", root);
  EXPECT_EQ(Build("Fits"), "");
}

// Ten copies of a template of ten copies ... six levels down: a million nodes from a few lines.
TEST_F(TemplateBounds, AnExpansionThatMultipliesStopsAtTheNodeLimit) {
  Write("L6", R"({"name":"Leaf"})");
  // Each level names the next one ten times, so L0 would expand to 1 + 10 + 100 and so on up to
  // 1,000,000 leaves, 1,111,111 nodes in all. It has no cycle and is only seven levels deep, so
  // neither of those checks can stop it.
  for (int level = 5; level >= 0; --level) {
    std::string child = "{\"prefab\":\"T/L" + std::to_string(level + 1) + "\"}";
    std::string children = child;
    // Starts at 1 because children already holds the first copy.
    for (int i = 1; i < 10; ++i) children.append(",").append(child);
    std::string name = "L";
    name += std::to_string(level);
    Write(name, "{\"name\":\"L\",\"children\":[" + children + "]}");
  }
  std::string error = Build("L0");
  EXPECT_NE(error.find("more than " + std::to_string(engine::MAX_TEMPLATE_NODES) + " nodes"), std::string::npos) << error.substr(0, 300);
  // L3 gives 1 + 10 + 100 + 1000 = 1111 nodes, which stays within the limit.
  EXPECT_EQ(Build("L3"), "");  // a thousand nodes build
}

}  // namespace
