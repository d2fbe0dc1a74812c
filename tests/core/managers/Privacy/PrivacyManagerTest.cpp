#include "core/managers/PrivacyManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Prefs.h"
#include "game/ChinaPrivacyManager.h"
#include "publisher/BuildSettings.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using ru::tovrik::core::PrivacyManager;
using ru::tovrik::core::Data::Dynamic::PrivacyStatus;
using ru::tovrik::game::ChinaPrivacyManager;

class PrivacyManagerTest : public tovrik_test::ServicesFixture {
 protected:
  // Registers the framework up to the gate, optionally with a stored consent record.
  void Start(bool enabled, const std::string& storedPrivacy = "") {
    statics->PrivacyParams.Enabled = enabled;
    statics->PrivacyParams.PrivacyPolicyURL = "https://example.com/static-privacy";
    statics->PrivacyParams.TermsOfServiceURL = "https://example.com/terms";
    if (!storedPrivacy.empty()) engine::Prefs::Current().SetString("privacy", storedPrivacy);
    RegisterUpToServer();
    privacy = gm->AddManager<PrivacyManager>();
    privacy->OnChanged.Add([this] { ++announced; });
    china = gm->AddManager<ChinaPrivacyManager>();
    eng->RunFrames(1);  // ChinaPrivacyManager subscribes and checks before its first frame
  }

  PrivacyManager* privacy = nullptr;
  ChinaPrivacyManager* china = nullptr;
  int announced = 0;
};

TEST_F(PrivacyManagerTest, TheGateIsOnForANewRecord) {
  EXPECT_TRUE(ru::tovrik::core::Data::Static::PrivacyParamsStaticData{}.Enabled);
}

TEST_F(PrivacyManagerTest, WithTheGateOffConsentCountsAsGivenAndIsAnnouncedAtStart) {
  Start(false);
  EXPECT_TRUE(privacy->Accepted());
  EXPECT_EQ(dynamic->Privacy.Status(), PrivacyStatus::NotChecked);
  EXPECT_EQ(china->AcceptedNotifications(), 1);
  EXPECT_TRUE(china->LastAccepted());
}

TEST_F(PrivacyManagerTest, FirstRunHasNoConsentAndCheckAnnouncesNothing) {
  Start(true);
  EXPECT_FALSE(privacy->Accepted());
  privacy->Check();
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(china->AcceptedNotifications(), 0);
}

TEST_F(PrivacyManagerTest, AcceptStoresOnceAndAnnouncesEveryTime) {
  Start(true);
  int recordChanges = 0;
  dynamic->Privacy.OnChanged.Add([&] { ++recordChanges; });
  privacy->Accept();
  privacy->Accept();
  EXPECT_TRUE(privacy->Accepted());
  EXPECT_EQ(recordChanges, 1);
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(china->AcceptedNotifications(), 2);
  EXPECT_EQ(engine::Prefs::Current().GetString("privacy"), R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
}

TEST_F(PrivacyManagerTest, StoredConsentIsAnnouncedToTheGameAtStart) {
  Start(true, R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
  EXPECT_TRUE(privacy->Accepted());
  EXPECT_EQ(china->AcceptedNotifications(), 1);
}

TEST_F(PrivacyManagerTest, ThePolicyOpensThePublisherPageAndTheTermsTheStaticAddress) {
  Start(true);
  ru::tovrik::publisher::BuildSettings::Current().PublisherPrivacyPageUrl = "https://publisher.example.com/privacy";
  std::vector<std::string> opened;
  engine::platform::SetOpenUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  privacy->OpenPrivacyPolicy();
  privacy->OpenTermsOfService();
  engine::platform::SetOpenUrlHandler({});
  ru::tovrik::publisher::BuildSettings::Reset();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://publisher.example.com/privacy", "https://example.com/terms"}));
}

}  // namespace
