/*
 * Follows a vibration request from a scene component or a direct call, through the manager's
 * on/off switch, to a back end, and from the iOS back end on to the haptics plug-in. Recorders
 * stand at both ends of that path: one takes the place of the manager's back end, the other of the
 * plug-in, and each logs calls as text for comparison. The switch lives in the preferences under
 * "vibro", which the tests also read and write directly. The mapping test works without a manager
 * and installs its plug-in as the global service.
 */
#include "core/managers/Vibro/VibroManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/managers/Vibro/IOsVibroManager.h"
#include "core/managers/Vibro/Vibration.h"
#include "core/managers/Vibro/VibrationButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/prefs/Prefs.h"
#include "packages/haptics/HapticsService.h"
#include "tests/core/managers/ServicesFixture.h"

namespace {

using namespace ru::tovrik::core::Managers::Vibro;

// A back-end that records what reached it.
class RecordingVibro : public BaseVibroManager {
 public:
  std::vector<std::string> calls;
  void Init() override { calls.push_back("Init"); }
  void StopAll() override { calls.push_back("StopAll"); }
  // Kinds are logged by number, so the expected strings depend on the enum's order: ImpactMedium
  // appears as "Vibrate 4".
  void Vibrate(VibroType type) override { calls.push_back("Vibrate " + std::to_string(int(type))); }
};

// Replaces only the factory method, so the switch, its storage and its event are those of the real
// manager.
class RecordingVibroManager : public VibroManager {
 public:
  // Null until the manager asks for its back end. The component sits on the manager's node, so the
  // pointer does not own it.
  RecordingVibro* backEnd = nullptr;

 protected:
  IBaseVibroManager* CreateBackEnd() override { return backEnd = node()->AddComponent<RecordingVibro>(); }
};

// A haptics plug-in that records feedback requests.
class RecordingHaptics : public haptics::IHapticsService {
 public:
  bool supported = true;
  std::vector<std::string> calls;
  bool IsSupported() override { return supported; }
  void Notification(haptics::NotificationFeedback kind) override {
    calls.push_back("notification " + std::to_string(int(kind)));
  }
  void Impact(haptics::ImpactFeedback weight) override { calls.push_back("impact " + std::to_string(int(weight))); }
  void SelectionChanged() override { calls.push_back("selection"); }
};

class VibroManagerTest : public tovrik_test::ServicesFixture {
 protected:
  // The manager is left to each test, because the stored switch is read at creation and has to be
  // in the preferences before Make().
  void SetUp() override {
    ServicesFixture::SetUp();
    RegisterUpToServer();
  }
  RecordingVibroManager* Make() { return gm->AddManager<RecordingVibroManager>(); }
};

TEST_F(VibroManagerTest, FirstRunIsOnAndPassesEveryKindToTheBackEnd) {
  auto* vibro = Make();
  EXPECT_TRUE(vibro->Enabled());
  vibro->Vibrate(VibroType::ImpactMedium);
  vibro->Vibrate(VibroType::NotificationError);
  EXPECT_EQ(vibro->backEnd->calls, (std::vector<std::string>{"Init", "Vibrate 4", "Vibrate 2"}));
  EXPECT_FALSE(engine::Prefs::Current().HasKey("vibro"));  // nothing is written until the switch changes
}

TEST_F(VibroManagerTest, TurningOffSavesUnderVibroStopsFeedbackAndAnnouncesOnce) {
  auto* vibro = Make();
  int changed = 0;
  vibro->EnabledChanged.Add([&] { ++changed; });
  vibro->SetEnabled(false);
  EXPECT_EQ(engine::Prefs::Current().GetString("vibro"), R"({"Enabled":false})");
  EXPECT_EQ(changed, 1);
  // Setting the value it already has is no change: no second event, and the log below holds only
  // one StopAll.
  vibro->SetEnabled(false);
  EXPECT_EQ(changed, 1);
  vibro->Vibrate(VibroType::ImpactHeavy);
  // The heavy impact asked for while off is missing here, so the manager itself drops it before
  // the back end.
  EXPECT_EQ(vibro->backEnd->calls, (std::vector<std::string>{"Init", "StopAll"}));

  vibro->SetEnabled(true);
  EXPECT_EQ(engine::Prefs::Current().GetString("vibro"), R"({"Enabled":true})");
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(vibro->backEnd->calls.size(), 2u);  // turning on stops nothing
}

TEST_F(VibroManagerTest, TheStoredSwitchIsLoadedAtCreation) {
  engine::Prefs::Current().SetString("vibro", R"({"Enabled":false})");
  auto* vibro = Make();
  EXPECT_FALSE(vibro->Enabled());
  vibro->Vibrate(VibroType::Selection);
  // Loading an "off" state calls Init but not StopAll, which belongs to the moment of switching
  // off.
  EXPECT_EQ(vibro->backEnd->calls, (std::vector<std::string>{"Init"}));
}

TEST_F(VibroManagerTest, AnUnreadableStoredSwitchKeepsTheDefault) {
  // Broken JSON must not stop the manager from being created; the switch falls back to on.
  engine::Prefs::Current().SetString("vibro", "{not json");
  auto* vibro = Make();
  EXPECT_TRUE(vibro->Enabled());
}

TEST_F(VibroManagerTest, TheDesktopBackEndGoesThroughTheHapticsPlugIn) {
  auto* vibro = gm->AddManager<VibroManager>();
  EXPECT_NE(dynamic_cast<IOsVibroManager*>(vibro->Manager()), nullptr);
}

TEST_F(VibroManagerTest, VibrationComponentAsksOnStartOnlyWhenTold) {
  auto* vibro = Make();
  auto* quiet = engine::Node::Create("Quiet")->AddComponent<Vibration>();
  quiet->VibroType = VibroType::ImpactLight;
  quiet->VibrateOnStart = false;
  // VibrateOnStart is left alone here, so the check below also relies on its default being true.
  auto* loud = engine::Node::Create("Loud")->AddComponent<Vibration>();
  loud->VibroType = VibroType::NotificationSuccess;
  eng->RunFrames(1);
  EXPECT_EQ(vibro->backEnd->calls, (std::vector<std::string>{"Init", "Vibrate 0"}));
  // The flag governs only the start; an explicit call still gets through, as kind 3.
  quiet->Vibrate();
  EXPECT_EQ(vibro->backEnd->calls.back(), "Vibrate 3");
}

TEST_F(VibroManagerTest, VibrationButtonFollowsItsButtonAndToggle) {
  auto* vibro = Make();
  auto* both = engine::Node::Create("Both");
  auto* button = both->AddComponent<engine::Button>();
  auto* toggle = both->AddComponent<engine::Toggle>();
  both->AddComponent<VibrationButton>()->VibroType = VibroType::Selection;
  auto* bare = engine::Node::Create("Bare")->AddComponent<VibrationButton>();
  bare->VibroType = VibroType::ImpactHeavy;
  eng->RunFrames(1);
  // Drops Init from the log, so the comparison below counts only what the button and the toggle
  // cause.
  vibro->backEnd->calls.clear();
  button->Press();
  toggle->SetIsOn(true);
  toggle->SetIsOn(false);
  // One press plus two toggle changes make three requests, so switching off vibrates as well. The
  // round brackets matter: they mean three copies of the string.
  EXPECT_EQ(vibro->backEnd->calls, (std::vector<std::string>(3, "Vibrate 6")));
  bare->Vibrate();  // a bare one vibrates only when called
  EXPECT_EQ(vibro->backEnd->calls.back(), "Vibrate 5");
}

struct MappingCase {
  VibroType type;
  const char* expected;
};

TEST(IOsVibroManager, MapsEachKindToOnePlugInFeedbackWhenSupported) {
  engine::Engine eng;
  auto haptics = std::make_shared<RecordingHaptics>();
  // The service is global, so it is set back to null at the end; otherwise later tests would reach
  // this recorder.
  haptics::Haptics::SetService(haptics);
  auto* backEnd = engine::Node::Create("Vibro")->AddComponent<IOsVibroManager>();
  backEnd->Init();
  // The plug-in numbers each family from 0, so ImpactLight is kind 3 but impact weight 0.
  const MappingCase cases[] = {
      {VibroType::NotificationSuccess, "notification 0"}, {VibroType::NotificationWarning, "notification 1"},
      {VibroType::NotificationError, "notification 2"},   {VibroType::ImpactLight, "impact 0"},
      {VibroType::ImpactMedium, "impact 1"},               {VibroType::ImpactHeavy, "impact 2"},
      {VibroType::Selection, "selection"},
  };
  for (auto& c : cases) {
    // Emptied for each kind, so the comparison fails on a second feedback as well as on a wrong
    // one.
    haptics->calls.clear();
    backEnd->Vibrate(c.type);
    EXPECT_EQ(haptics->calls, (std::vector<std::string>{c.expected})) << int(c.type);
  }
  haptics->calls.clear();
  // 7 and -1 lie just outside the valid kinds 0 to 6 and must give no feedback.
  backEnd->Vibrate(static_cast<VibroType>(7));
  backEnd->Vibrate(static_cast<VibroType>(-1));
  haptics->supported = false;
  // A valid kind that gave "impact 2" above, so silence here comes from the missing support alone.
  backEnd->Vibrate(VibroType::ImpactHeavy);
  EXPECT_TRUE(haptics->calls.empty());
  haptics::Haptics::SetService(nullptr);
}

}  // namespace
