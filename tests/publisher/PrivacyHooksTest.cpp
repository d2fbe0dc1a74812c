// The framework's consent gate opens the publisher's privacy page named by the build settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/managers/PrivacyManager.h"
#include "engine/platform/OpenUrl.h"
#include "publisher/BuildSettings.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using ru::tovrik::core::PrivacyManager;
using ru::tovrik::publisher::BuildSettings;

using PrivacyHooksTest = tovrik_test::ServicesFixture;

TEST_F(PrivacyHooksTest, ThePolicyOpensTheBuildSettingsPage) {
  RegisterUpToServer();
  auto* privacy = gm->AddManager<PrivacyManager>();
  std::vector<std::string> opened;
  // Records the address instead of opening a browser; returning true reports the page as opened.
  engine::platform::SetOpenUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  privacy->OpenPrivacyPolicy();
  // Changed between two calls on the same manager, so the second one passes only if the address is
  // read at each call and not stored.
  BuildSettings::Current().PublisherPrivacyPageUrl = "https://publisher.example.com/privacy";
  privacy->OpenPrivacyPolicy();
  // The handler refers to a local vector and must be gone before the test returns.
  engine::platform::SetOpenUrlHandler({});
  BuildSettings::Reset();
  EXPECT_EQ(opened, (std::vector<std::string>{BuildSettings().PublisherPrivacyPageUrl,
                                              "https://publisher.example.com/privacy"}));
}

}  // namespace
