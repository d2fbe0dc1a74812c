/*
 * Checks which addresses OpenUrl passes on. A handler that records its calls stands in for the
 * system opener, so a refused address must both return false and leave the record empty. The
 * second test sets no handler and still expects success.
 */
#include "engine/platform/OpenUrl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

struct UrlCase {
  std::string url;
  bool accepted;
};

TEST(OpenUrl, OnlyCheckedAddressesReachTheOpener) {
  engine::Engine eng;
  std::vector<std::string> opened;
  engine::platform::SetOpenUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  std::vector<UrlCase> cases = {
      {"https://www.example.com/privacy", true},
      {"HTTP://example.com", true},
      {"market://details?id=ru.tovrik.game", true},
      {"appmarket://details?id=ru.tovrik.game", true},
      {"mailto:support@example.com", true},
      {"", false},
      {"-https://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"no scheme here", false},
      {"https://example.com/" + std::string(3000, 'a'), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Emptied for each case, so the size is the number of handler calls for this address alone:
    // one or none.
    opened.clear();
    EXPECT_EQ(engine::platform::OpenUrl(c.url), c.accepted);
    EXPECT_EQ(opened.size(), c.accepted ? 1u : 0u);
  }
  // The handler refers to the local list, so it must not outlive this test.
  engine::platform::SetOpenUrlHandler({});
}

TEST(OpenUrl, HeadlessEngineOnlyLogsTheAddress) {
  engine::Engine eng;
  EXPECT_TRUE(engine::platform::OpenUrl("https://www.example.com/"));
}

}  // namespace
