/*
 * Checks that tutorial steps run one at a time in list order, each handing over when it stops, and
 * that the tutorial's record raises its event and is written as expected. Steps log their start
 * into a list shared by the whole test, so the order of entries shows how calls nest.
 */
#include "core/ui/Tutorial/TutorialManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui/Tutorial/TutorialData.h"
#include "engine/core/Engine.h"
#include "engine/json/Json.h"
#include "engine/core/Node.h"

namespace {

using namespace ru::tovrik::core::UI;

// A step that records its start and, if told so, ends inside its own Start.
class RecordingStep : public BaseTutorialStep {
 public:
  RecordingStep(std::string name, std::vector<std::string>& log, bool endsAtOnce)
      : _name(std::move(name)), _log(log), _endsAtOnce(endsAtOnce) {}
  void Start() override {
    _log.push_back("start " + _name);
    // Stopping between the two log entries makes whatever it triggers appear between them.
    if (_endsAtOnce) Stop();
    _log.push_back("started " + _name);
  }

 private:
  std::string _name;
  std::vector<std::string>& _log;
  bool _endsAtOnce;
};

class TutorialManagerTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  // Declared after the engine, because members are built in this order and the node needs a
  // running engine.
  TutorialManager* tutorial = engine::Node::Create("Root")->AddComponent<TutorialManager>();
  std::vector<std::string> log;
};

TEST_F(TutorialManagerTest, WithoutStepsNothingHappens) {
  tutorial->StartTutorial();
  eng.RunFrames(2);
  EXPECT_EQ(tutorial->CurrentStep(), nullptr);
}

TEST_F(TutorialManagerTest, StepsRunOneAtATimeInListOrder) {
  auto first = std::make_shared<RecordingStep>("1", log, false);
  auto second = std::make_shared<RecordingStep>("2", log, false);
  tutorial->AddStep(first);
  tutorial->AddStep(second);
  tutorial->StartTutorial();
  EXPECT_EQ(tutorial->CurrentStep(), first.get());
  eng.RunFrames(3);
  // Three frames pass and the second step has not begun: time alone does not advance the tutorial,
  // only Stop does.
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "started 1"}));
  first->Stop();
  EXPECT_EQ(tutorial->CurrentStep(), second.get());
  EXPECT_EQ(tutorial->StepCount(), 1u);
  second->Stop();
  EXPECT_EQ(tutorial->CurrentStep(), nullptr);
  EXPECT_EQ(tutorial->StepCount(), 0u);
  first->Stop();  // an old step that ends again changes nothing
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(TutorialManagerTest, AStepEndingInsideItsOwnStartHandsOverInTheSameCallChain) {
  tutorial->AddStep(std::make_shared<RecordingStep>("1", log, true));
  tutorial->AddStep(std::make_shared<RecordingStep>("2", log, false));
  tutorial->StartNextStep();
  // Step 1 stops inside its Start, so step 2 starts and returns before step 1 logs its last entry.
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "started 2", "started 1"}));
  EXPECT_EQ(tutorial->StepCount(), 1u);
}

TEST(TutorialData, EverySetRaisesTheChangeAndTheRecordStoresOnlyItsFlag) {
  TutorialData data;
  int raised = 0;
  data.DataChangedEvent.Add([&] { ++raised; });
  data.SetIsComplete(true);
  data.SetIsComplete(true);
  EXPECT_EQ(raised, 2);
  // The listener added above is not written; the event is stored with an empty call list.
  EXPECT_EQ(engine::ToJson(data), R"({"DataChangedEvent":{"m_PersistentCalls":{"m_Calls":[]}},"_isComplete":true})");
}

}  // namespace
