// The game's listener on the consent gate: it subscribes before its first frame and has consent that is
// already in place announced at start.
#include "game/ChinaPrivacyManager.h"

#include <string>

#include <gtest/gtest.h>

#include "core/managers/PrivacyManager.h"
#include "engine/prefs/Prefs.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using ru::tovrik::core::PrivacyManager;
using ru::tovrik::game::ChinaPrivacyManager;

class ChinaPrivacyManagerTest : public tovrik_test::ServicesFixture {
 protected:
  void Start(bool enabled, const std::string& storedPrivacy = "") {
    statics->PrivacyParams.Enabled = enabled;
    if (!storedPrivacy.empty()) engine::Prefs::Current().SetString("privacy", storedPrivacy);
    RegisterUpToServer();
    privacy = gm->AddManager<PrivacyManager>();
    china = gm->AddManager<ChinaPrivacyManager>();
    eng->RunFrames(1);  // subscribes and checks before its first frame
  }

  PrivacyManager* privacy = nullptr;
  ChinaPrivacyManager* china = nullptr;
};

TEST_F(ChinaPrivacyManagerTest, ConsentInPlaceAtStartIsAnnounced) {
  struct Case {
    bool enabled;
    const char* stored;
    int notifications;
  } cases[] = {
      {false, "", 1},                                                              // gate off
      {true, "", 0},                                                               // first run
      {true, R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})", 1},  // stored consent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.enabled ? "gate on, stored " : "gate off, stored ") + c.stored);
    TearDown();
    SetUp();
    Start(c.enabled, c.stored);
    EXPECT_EQ(china->AcceptedNotifications(), c.notifications);
    EXPECT_EQ(china->LastAccepted(), c.notifications > 0);
  }
}

TEST_F(ChinaPrivacyManagerTest, EveryAcceptIsHeard) {
  Start(true);
  privacy->Accept();
  privacy->Accept();
  EXPECT_EQ(china->AcceptedNotifications(), 2);
  EXPECT_TRUE(china->LastAccepted());
}

}  // namespace
