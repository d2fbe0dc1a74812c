/*
 * Exercises the consent gate and the page links of PrivacyManager on a headless engine. Start puts
 * the static settings and any stored record in place first, because registering ServerManager
 * loads the store at once, and then adds PrivacyManager and counts its OnChanged calls. The tests
 * compare three things that can differ: the answer of Accepted(), the status in the dynamic record
 * and the number of announcements.
 */
#include "core/managers/PrivacyManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/OpenUrl.h"
#include "engine/prefs/Prefs.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using ru::tovrik::core::PrivacyManager;
using ru::tovrik::core::Data::Dynamic::PrivacyStatus;

class PrivacyManagerTest : public tovrik_test::ServicesFixture {
 protected:
  // Registers the framework up to the gate, optionally with a stored consent record.
  void Start(bool enabled, const std::string& storedPrivacy = "") {
    statics->PrivacyParams.Enabled = enabled;
    statics->PrivacyParams.PrivacyPolicyURL = "https://example.com/static-privacy";
    statics->PrivacyParams.TermsOfServiceURL = "https://example.com/terms";
    // Must come before RegisterUpToServer, which loads the store. An empty string leaves the key
    // unset, which is the first-run case.
    if (!storedPrivacy.empty()) engine::Prefs::Current().SetString("privacy", storedPrivacy);
    RegisterUpToServer();
    privacy = gm->AddManager<PrivacyManager>();
    privacy->OnChanged.Add([this] { ++announced; });
  }

  PrivacyManager* privacy = nullptr;
  int announced = 0;
};

TEST_F(PrivacyManagerTest, TheGateIsOnForANewRecord) {
  EXPECT_TRUE(ru::tovrik::core::Data::Static::PrivacyParamsStaticData{}.Enabled);
}

TEST_F(PrivacyManagerTest, WithTheGateOffConsentCountsAsGivenAndCheckAnnouncesIt) {
  Start(false);
  EXPECT_TRUE(privacy->Accepted());
  // Consent is only implied here: the record keeps NotChecked although Accepted() is true.
  EXPECT_EQ(dynamic->Privacy.Status(), PrivacyStatus::NotChecked);
  privacy->Check();
  EXPECT_EQ(announced, 1);
}

TEST_F(PrivacyManagerTest, FirstRunHasNoConsentAndCheckAnnouncesNothing) {
  Start(true);
  EXPECT_FALSE(privacy->Accepted());
  privacy->Check();
  EXPECT_EQ(announced, 0);
}

TEST_F(PrivacyManagerTest, AcceptStoresOnceAndAnnouncesEveryTime) {
  Start(true);
  int recordChanges = 0;
  dynamic->Privacy.OnChanged.Add([&] { ++recordChanges; });
  privacy->Accept();
  privacy->Accept();
  EXPECT_TRUE(privacy->Accepted());
  // The second Accept leaves the record unchanged, so the record fires once while the manager
  // announces both calls.
  EXPECT_EQ(recordChanges, 1);
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(engine::Prefs::Current().GetString("privacy"), R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
}

TEST_F(PrivacyManagerTest, StoredConsentIsAnnouncedByCheck) {
  Start(true, R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
  EXPECT_TRUE(privacy->Accepted());
  privacy->Check();
  EXPECT_EQ(announced, 1);
}

TEST_F(PrivacyManagerTest, ThePolicyOpensThePublisherPageAndTheTermsTheStaticAddress) {
  Start(true);
  std::vector<std::string> opened;
  engine::platform::SetOpenUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  privacy->OpenPrivacyPolicy();  // no publisher layer: the release's address
  PrivacyManager::SetPublisherPrivacyPageUrlSource([] { return std::string("https://publisher.example.com/privacy"); });
  privacy->OpenPrivacyPolicy();
  // The source is set through a static function and would outlast this test, so an empty one
  // replaces it.
  PrivacyManager::SetPublisherPrivacyPageUrlSource({});
  privacy->OpenTermsOfService();
  // The handler captures the local vector by reference and has to go before the vector does.
  engine::platform::SetOpenUrlHandler({});
  // The static PrivacyPolicyURL set in Start is absent from this list; of the static addresses
  // only the terms one is opened.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.ostrel.com/privacy/tovrik.html",
                                              "https://publisher.example.com/privacy", "https://example.com/terms"}));
}

}  // namespace
