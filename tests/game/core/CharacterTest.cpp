// Figures: the walking command, the exit and fall rules, spikes, ground, trampolines and move targets.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/core/CharacterMoveTargetChanger.h"
#include "game/core/Trampoline.h"
#include "game/core/utils/MathUtils.h"
#include "packages/ragdoll/ActiveRagdoll.h"
#include "tests/game/core/FigureFixture.h"

using namespace ru::tovrik::game;

namespace {

// Counts its activations and switches itself off again (a bounce feedback stand-in).
class ActivationCounter : public engine::Behaviour {
 public:
  int count = 0;
  void OnEnable() override { ++count; }
  void LateUpdate() override { node()->SetActive(false); }
};

int CountNamed(engine::Node* node, const std::string& name) {
  int n = node->name == name ? 1 : 0;
  for (auto* child : node->children()) n += CountNamed(child, name);
  return n;
}

}  // namespace

class CharacterAITest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    self = engine::Node::Create("Character Controller");
    ai = self->AddComponent<CharacterAI>();
    target = engine::Node::Create("Target");
    ai->moveTarget = target;
  }
  void At(float x) {
    target->SetPosition({x, 0.0f, 0.0f});
    Frames(1);
  }
  bool Moving() const { return !MathUtils::ApproximatelyZero(ai->state.move); }
  engine::Node* self = nullptr;
  engine::Node* target = nullptr;
  CharacterAI* ai = nullptr;
};

TEST_F(CharacterAITest, StopsWithinTheStoppingDistanceAndStartsBeyondTheThreshold) {
  struct Step {
    float distance;
    bool moving;
  } steps[] = {{2.0f, true}, {0.6f, true}, {0.5f, false}, {0.7f, false}, {0.75f, false}, {0.8f, true}, {0.55f, true}};
  for (auto& s : steps) {
    At(s.distance);
    EXPECT_EQ(Moving(), s.moving) << "at " << s.distance;
  }
  // The command is a unit direction in the figure's own plane, at run speed (walk: half).
  target->SetPosition({3.0f, 2.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(ai->state.move.x, 1.0f, 1e-5f);
  EXPECT_NEAR(ai->state.move.y, 0.0f, 1e-5f);
  EXPECT_EQ(ai->state.lookPos, target->position());
  ai->walkByDefault = true;
  Frames(1);
  EXPECT_NEAR(glm::length(ai->state.move), 0.5f, 1e-5f);
}

TEST_F(CharacterAITest, StandingHalfASecondSelectsTheAttackAndMovingResetsIt) {
  At(0.2f);
  Seconds(0.4);
  EXPECT_EQ(ai->state.actionIndex, 0);
  Seconds(0.2);
  EXPECT_EQ(ai->state.actionIndex, 1);
  EXPECT_TRUE(ai->CanAttack());
  At(3.0f);
  EXPECT_EQ(ai->state.actionIndex, 0);
  EXPECT_EQ(ai->attackTimer, 0.0f);
}

TEST_F(CharacterAITest, DisabledControllerKeepsItsLastCommand) {
  At(3.0f);
  glm::vec3 command = ai->state.move;
  ai->SetEnabled(false);
  At(0.1f);
  EXPECT_EQ(ai->state.move, command);
  ai->SetEnabled(true);
  Frames(1);
  EXPECT_FALSE(Moving());
}

class CharacterTest : public tests::FigureTest {};

TEST_F(CharacterTest, StoppedAtAnExitCountsOnceAndAFakeExitNever) {
  Ground();
  engine::Node* exit = Target("Exit", {0.3f, 0.0f, 0.0f}, k::Tags::EXIT);
  engine::Node* fake = Target("Fake", {10.3f, 0.0f, 0.0f}, k::Tags::FAKE_EXIT);
  Character* hero = Figure("Hero", {0, 0, 0});
  Character* other = Figure("Other", {10, 0, 0});
  hero->ai()->moveTarget = exit;
  other->ai()->moveTarget = fake;
  tests::FigureEvents heroEvents, otherEvents;
  heroEvents.Watch(hero);
  otherEvents.Watch(other);
  Seconds(1.0);
  EXPECT_TRUE(hero->HasExit());
  EXPECT_EQ(heroEvents.exit, 1);
  EXPECT_EQ(otherEvents.exit, 0);
  EXPECT_FALSE(other->HasExit());
  // Still standing there: no second exit.
  Seconds(0.5);
  EXPECT_EQ(heroEvents.exit, 1);
}

TEST_F(CharacterTest, ALimpOrDeadFigureAtTheExitDoesNotCount) {
  // A floor that is not "Ground": nothing gets the limp figure up again.
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, "Untagged", k::Layers::GROUND_OBJECTS);
  engine::Node* exit = Target("Exit", {0.2f, 0.0f, 0.0f}, k::Tags::EXIT);
  Character* limp = Figure("Limp", {0, 0, 0});
  Character* dead = Figure("Dead", {0, 0, 2});
  limp->ai()->moveTarget = exit;
  dead->ai()->moveTarget = exit;
  limp->StopRun();
  dead->Dead();
  Seconds(0.5);
  EXPECT_EQ(limp->ragdoll()->state(), ragdoll::RagdollState::Dead);
  EXPECT_FALSE(limp->HasExit());
  EXPECT_FALSE(dead->HasExit());
  EXPECT_FALSE(limp->ai()->enabled());
}

TEST_F(CharacterTest, FallingBelowMinusTenKillsOnceEvenAfterTheExit) {
  Ground();
  engine::Node* exit = Target("Exit", {0.2f, 0.0f, 0.0f}, k::Tags::EXIT);
  Character* hero = Figure("Hero", {0, 0, 0});
  hero->ai()->moveTarget = exit;
  std::vector<std::string> order;
  hero->OnExit.Add([&] { order.push_back("exit"); });
  hero->OnDead.Add([&] { order.push_back("dead"); });
  Seconds(0.3);
  hero->characterController()->SetPosition({0.0f, -9.9f, 0.0f});
  Frames(2);
  EXPECT_FALSE(hero->IsDead());
  hero->characterController()->SetPosition({0.0f, -10.5f, 0.0f});
  Frames(5);
  EXPECT_TRUE(hero->IsDead());
  EXPECT_EQ(order, (std::vector<std::string>{"exit", "dead"}));
}

TEST_F(CharacterTest, SpikesKillWithOneBloodSplashAndLaterDamageAddsNothing) {
  Box("Spikes", {0, -0.5f, 0}, {4, 1, 4}, k::Tags::SPIKES, k::Layers::SPIKES);
  Character* hero = Figure("Hero", {0, 0.3f, 0});
  auto blood = std::make_shared<engine::Prefab>();
  blood->root = engine::Json::parse(R"({"name": "Blood", "active": false})");
  hero->BloodTemplate = blood;
  tests::FigureEvents events;
  events.Watch(hero);
  Seconds(1.5);
  ASSERT_TRUE(hero->IsDead());
  EXPECT_EQ(events.dead, 1);
  EXPECT_EQ(CountNamed(hero->node(), "Blood"), 1);
  EXPECT_EQ(hero->bloodCount(), 0);
  // The splash sits on a body part that touched the spikes, and was activated.
  engine::Node* splash = nullptr;
  for (auto* part : hero->node()->Find("Ragdoll")->children())
    if (auto* b = part->Find("Blood")) splash = b;
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->activeSelf());
  hero->Damage(nullptr);
  EXPECT_EQ(CountNamed(hero->node(), "Blood"), 1);
  EXPECT_EQ(events.dead, 1);
}

TEST_F(CharacterTest, TrampolineThrowsALimpFigureOnceAndTheGroundGetsItUp) {
  engine::Node* pad = engine::Node::Create("Trampoline");
  pad->tag = k::Tags::TRAMPOLINE;
  pad->SetLayer(k::Layers::TRAMPOLINE);
  engine::Node* top = Box("Top", {0, -0.25f, 0}, {2, 0.5f, 2}, k::Tags::TRAMPOLINE, k::Layers::TRAMPOLINE);
  top->SetParent(pad);
  auto* trampoline = pad->AddComponent<Trampoline>();
  trampoline->Force = {4.0f, 12.0f, 0.0f};  // the pad sits at the origin, unrotated and unscaled
  engine::Node* bounce = engine::Node::Create("Bounce", pad);
  bounce->SetActive(false);
  auto* counter = bounce->AddComponent<ActivationCounter>();
  trampoline->BounceAnimation = bounce;
  Ground({9, -0.5f, 0}, {14, 1, 4});

  Character* hero = Figure("Hero", {0, 0.2f, 0});
  tests::FigureEvents events;
  events.Watch(hero);
  bool thrown = false, limpInAir = false;
  ASSERT_TRUE(E().RunUntil(
      [&] {
        auto* hips = Part(hero, "Hips");
        if (hips->velocity().y > 3.0f) thrown = true;
        if (thrown && hero->ragdoll()->state() == ragdoll::RagdollState::Dead && !hero->ai()->enabled())
          limpInAir = true;
        return thrown;
      },
      2.0));
  EXPECT_TRUE(limpInAir);
  // Three parts touched the pad in the same step: one throw.
  EXPECT_EQ(counter->count, 1);
  // It lands on the ground beside the trampoline and gets up.
  ASSERT_TRUE(E().RunUntil([&] { return hero->ragdoll()->state() == ragdoll::RagdollState::Alive; }, 4.0));
  EXPECT_TRUE(hero->ai()->enabled());
  EXPECT_GT(Part(hero, "Hips")->position().x, 2.0f);
  EXPECT_EQ(events.dead, 0);
}

TEST_F(CharacterTest, ADeadFigureTouchingTheGroundStaysDead) {
  Character* hero = Figure("Hero", {0, 1.0f, 0});
  hero->Dead();
  Ground();
  Seconds(1.5);
  EXPECT_EQ(hero->ragdoll()->state(), ragdoll::RagdollState::Dead);
  EXPECT_FALSE(hero->ai()->enabled());
}

TEST_F(CharacterTest, MoveTargetChangerRedirectsFiguresByTag) {
  engine::Node* next = Target("Next", {20, 0, 0}, "Untagged");
  engine::Node* zone = Box("Zone", {2, 1, 0}, {1, 3, 3}, "Untagged", k::Layers::MOVE_TARGET_CHANGER);
  zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  auto* changer = zone->AddComponent<CharacterMoveTargetChanger>();
  changer->NextMoveTarget = next;
  Character* hero = Figure("Hero", {0, 0, 0});
  Character* enemy = Figure("Enemy", {0, 0, 1}, true);
  Float(hero);
  Float(enemy);
  for (auto* c : {hero, enemy})
    for (auto* body : c->node()->GetComponentsInChildren<engine::Rigidbody>()) body->SetVelocity({3, 0, 0});
  Seconds(1.0);
  EXPECT_EQ(hero->ai()->moveTarget.Get(), next);
  // The enemy's parts carry the "Enemy" tag, which this zone does not listen to.
  EXPECT_EQ(enemy->ai()->moveTarget.Get(), nullptr);
}
