// The compose table's cache folder: offered only where the player has none of their own.
#include "engine/platform/WindowPreload.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"

namespace {

using engine::platform::ComposeCacheFolder;

// Sets (or unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // An empty optional unsets the variable, while an empty string sets it to nothing; the cases
  // below tell the two apart.
  ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) _old = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (_old) ::setenv(_name, _old->c_str(), 1);
    else ::unsetenv(_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* _name;
  std::optional<std::string> _old;
};

TEST(WindowPreloadTest, TheComposeCacheIsOfferedOnlyWhereThePlayerHasNone) {
  std::string home = engine::platform::MakeTemporaryFolder("tovrik-home");
  std::string homeWithCache = engine::platform::MakeTemporaryFolder("tovrik-home");
  // An empty folder of this name is enough to count as the player's own cache.
  std::filesystem::create_directory(homeWithCache + "/.compose-cache");
  struct Case {
    const char* what;
    std::optional<std::string> xcomposecache, home;
    std::string cacheFolder, expected;
  };
  const Case cases[] = {
      {"nothing of the player's", std::nullopt, home, "/c/tovrik", "/c/tovrik/x11-compose"},
      {"no home at all", std::nullopt, std::nullopt, "/c/tovrik", "/c/tovrik/x11-compose"},
      {"the player's variable", std::string("/mine"), home, "/c/tovrik", ""},
      {"the player's variable, empty", std::string(""), home, "/c/tovrik", ""},
      {"the player's folder in the home", std::nullopt, homeWithCache, "/c/tovrik", ""},
      {"no cache folder of the game's", std::nullopt, home, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both variables are restored at the end of each pass, so no case sees another's environment
    // and the test leaves the process as it found it.
    ScopedEnv variable("XCOMPOSECACHE", c.xcomposecache);
    ScopedEnv homeVariable("HOME", c.home);
    // An empty result means no folder is offered; otherwise it is x11-compose inside the game's
    // cache folder.
    EXPECT_EQ(ComposeCacheFolder(c.cacheFolder), c.expected);
  }
  std::filesystem::remove_all(home);
  std::filesystem::remove_all(homeWithCache);
}

}  // namespace
