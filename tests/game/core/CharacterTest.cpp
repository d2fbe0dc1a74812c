// Figures: the walking command, the exit and fall rules, spikes, ground, trampolines and move targets.
#include <gtest/gtest.h>

#include "core/data/ResourceStaticData.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/core/CharacterMoveTargetChanger.h"
#include "game/core/Enemy.h"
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
  // Switching off again makes the next SetActive(true) a fresh activation. If the node stayed
  // active, a second throw would not run OnEnable and would go uncounted.
  void LateUpdate() override { node()->SetActive(false); }
};

// The node itself counts too, then the whole subtree below it, inactive children included if
// children() lists them.
int CountNamed(engine::Node* node, const std::string& name) {
  int n = node->name == name ? 1 : 0;
  for (auto* child : node->children()) n += CountNamed(child, name);
  return n;
}

}  // namespace

// Drives the controller alone, on a bare node without a ragdoll. Nothing carries out the command,
// so the node stays where the test puts it and `state` can be checked against exact distances.
class CharacterAITest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    self = engine::Node::Create("Character Controller");
    ai = self->AddComponent<CharacterAI>();
    target = engine::Node::Create("Target");
    ai->moveTarget = target;
  }
  // The controller stays at the origin, so x is the distance to the target. The one frame lets it
  // work out a new command from there.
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
    // The order matters, because the answer between the two limits depends on the step before. 0.5
    // stops the figure, 0.7 and 0.75 leave it standing, 0.8 starts it, and 0.55 then keeps it
    // moving although 0.7 did not start it.
    bool moving;
  } steps[] = {{2.0f, true}, {0.6f, true}, {0.5f, false}, {0.7f, false}, {0.75f, false}, {0.8f, true}, {0.55f, true}};
  for (auto& s : steps) {
    At(s.distance);
    EXPECT_EQ(Moving(), s.moving) << "at " << s.distance;
  }
  // The command is a unit direction in the figure's own plane, at run speed (walk: half).
  target->SetPosition({3.0f, 2.0f, 0.0f});
  // The target is 2 above the figure's plane. The command drops that height and becomes (1, 0, 0),
  // while lookPos keeps the full target position.
  Frames(1);
  EXPECT_NEAR(ai->state.move.x, 1.0f, 1e-5f);
  EXPECT_NEAR(ai->state.move.y, 0.0f, 1e-5f);
  EXPECT_EQ(ai->state.lookPos, target->position());
  ai->walkByDefault = true;
  Frames(1);
  EXPECT_NEAR(glm::length(ai->state.move), 0.5f, 1e-5f);
}

TEST_F(CharacterAITest, TargetStraightAboveGivesAUnitDirectionInTheFigurePlane) {
  // The offset (0, 3, 0) has no part in the figure's plane, so flattening it gives a zero vector
  // that cannot be normalised. The controller has to supply some unit direction in the plane, and
  // the test leaves open which one.
  target->SetPosition({0.0f, 3.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(glm::length(ai->state.move), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(ai->state.move, self->up()), 0.0f, 1e-5f);
  // Tilted figure: the direction stays perpendicular to its own up.
  self->SetRotation(glm::quat(glm::vec3(0.0f, 0.0f, glm::radians(90.0f))));
  // A quarter turn about z takes up from +y to -x, so the target now lies at about (-3, 0, 0),
  // again straight above the figure in its own terms.
  target->SetPosition(self->up() * 3.0f);
  Frames(1);
  EXPECT_NEAR(glm::length(ai->state.move), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(ai->state.move, self->up()), 0.0f, 1e-5f);
}

TEST_F(CharacterAITest, StandingHalfASecondSelectsTheAttackAndMovingResetsIt) {
  // 0.2 is inside the stopping distance, so standing time starts to add up. The checks after about
  // 0.4 and 0.6 seconds bracket the half second.
  At(0.2f);
  Seconds(0.4);
  EXPECT_EQ(ai->state.actionIndex, 0);
  Seconds(0.2);
  EXPECT_EQ(ai->state.actionIndex, 1);
  EXPECT_TRUE(ai->CanAttack());
  // One frame of movement must clear both the selected action and the timer; a timer left running
  // would make the next stop attack too early.
  At(3.0f);
  EXPECT_EQ(ai->state.actionIndex, 0);
  EXPECT_EQ(ai->attackTimer, 0.0f);
}

TEST_F(CharacterAITest, DisabledControllerKeepsItsLastCommand) {
  At(3.0f);
  glm::vec3 command = ai->state.move;
  ai->SetEnabled(false);
  // At 0.1 an enabled controller would stop, so an unchanged command shows that the disabled one
  // did not update. Once enabled again, it needs a single frame to catch up.
  At(0.1f);
  EXPECT_EQ(ai->state.move, command);
  ai->SetEnabled(true);
  Frames(1);
  EXPECT_FALSE(Moving());
}

class CharacterTest : public tests::FigureTest {};

TEST_F(CharacterTest, WalksToAnExitStopsAndCountsOnceWhileAFakeExitNeverCounts) {
  Ground();
  engine::Node* exit = Target("Exit", {3.0f, 0.0f, 0.0f}, k::Tags::EXIT);
  engine::Node* fake = Target("Fake", {3.0f, 0.0f, 3.0f}, k::Tags::FAKE_EXIT);
  Character* hero = Figure("Hero", {0, 0, 0});
  Character* other = Figure("Other", {0, 0, 3});
  hero->ai()->moveTarget = exit;
  other->ai()->moveTarget = fake;
  tests::FigureEvents heroEvents, otherEvents;
  heroEvents.Watch(hero);
  otherEvents.Watch(other);
  Seconds(0.5);
  EXPECT_EQ(heroEvents.exit, 0);  // still on its way
  Seconds(3.0);
  EXPECT_TRUE(hero->HasExit());
  EXPECT_EQ(heroEvents.exit, 1);
  // The exit is at x = 3 and the figure stops about 0.5 short of it, hence 2.5. The exact value is
  // kept to detect creeping later.
  float stoppedAt = hero->characterController()->position().x;
  EXPECT_NEAR(stoppedAt, 2.5f, 0.15f);
  EXPECT_NEAR(other->characterController()->position().x, 2.5f, 0.15f);
  EXPECT_EQ(otherEvents.exit, 0);
  EXPECT_FALSE(other->HasExit());
  // Standing there: no second exit, and it does not creep on.
  Seconds(1.0);
  EXPECT_EQ(heroEvents.exit, 1);
  EXPECT_NEAR(hero->characterController()->position().x, stoppedAt, 0.05f);
  EXPECT_FALSE(hero->IsDead());
}

TEST_F(CharacterTest, ALimpOrDeadFigureAtTheExitDoesNotCount) {
  // A floor that is not "Ground": nothing gets the limp figure up again.
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, "Untagged", k::Layers::GROUND_OBJECTS);
  engine::Node* exit = Target("Exit", {0.2f, 0.0f, 0.0f}, k::Tags::EXIT);
  Character* limp = Figure("Limp", {0, 0, 0});
  Character* dead = Figure("Dead", {0, 0, 2});
  limp->ai()->moveTarget = exit;
  dead->ai()->moveTarget = exit;
  // StopRun makes the figure limp without calling Dead on it. It lies 0.2 from the exit, inside
  // the stopping distance, so distance is not what keeps the exit from counting.
  limp->StopRun();
  dead->Dead();
  Seconds(1.0);
  EXPECT_EQ(limp->ragdoll()->state(), ragdoll::RagdollState::Dead);
  EXPECT_FALSE(limp->HasExit());
  EXPECT_FALSE(dead->HasExit());
  EXPECT_FALSE(limp->ai()->enabled());
}

TEST_F(CharacterTest, FallingBelowMinusTenKillsOnceEvenAfterTheExit) {
  // The ground spans x from -2 to 2, so the exit at 1 is reached on solid ground before the ground
  // is taken away.
  engine::Node* ground = Ground({0, -0.5f, 0}, {4, 1, 4});
  engine::Node* exit = Target("Exit", {1.0f, 0.0f, 0.0f}, k::Tags::EXIT);
  Character* hero = Figure("Hero", {0, 0, 0});
  hero->ai()->moveTarget = exit;
  // Both events go into one list, so a single comparison checks their order and that neither came
  // twice.
  std::vector<std::string> order;
  hero->OnExit.Add([&] { order.push_back("exit"); });
  hero->OnDead.Add([&] { order.push_back("dead"); });
  Seconds(1.0);
  ASSERT_EQ(order, (std::vector<std::string>{"exit"}));
  engine::DestroyImmediate(ground);
  Seconds(0.5);
  EXPECT_FALSE(hero->IsDead());  // falling, not yet below -10
  ASSERT_TRUE(E().RunUntil([&] { return hero->IsDead(); }, 4.0));
  EXPECT_LT(hero->characterController()->position().y, -9.0f);
  // The figure is still below the limit during this time, so a fall rule without a guard would add
  // more "dead" entries.
  Seconds(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"exit", "dead"}));
}

TEST_F(CharacterTest, WalkingOntoSpikesKillsWithOneBloodSplashAndLaterDamageAddsNothing) {
  Ground({-3, -0.5f, 0}, {6, 1, 4});  // the figure dies before it reaches the far end of the spikes
  // The ground ends at x = 0 and the spikes run from 0 to 3 with their top at the same height, so
  // the figure walks from one to the other without a step.
  Box("Spikes", {1.5f, -0.5f, 0}, {3, 1, 4}, k::Tags::SPIKES, k::Layers::SPIKES);
  engine::Node* exit = Target("Exit", {6.0f, 0.0f, 0.0f}, k::Tags::EXIT);
  Character* hero = Figure("Hero", {-2, 0, 0});
  hero->ai()->moveTarget = exit;
  tests::FigureEvents events;
  events.Watch(hero);
  ASSERT_TRUE(E().RunUntil([&] { return hero->IsDead(); }, 4.0));
  Seconds(0.5);
  EXPECT_EQ(events.dead, 1);
  EXPECT_EQ(CountNamed(hero->node(), "Blood"), 1);
  // bloodCount is not the number of splashes shown: it is 0 here while one Blood node exists.
  EXPECT_EQ(hero->bloodCount(), 0);
  // The splash sits on a body part (the one that touched the spikes) and shows.
  engine::Node* splash = nullptr;
  // CountNamed accepts a splash anywhere under the figure. Looking in each child of Ragdoll shows
  // that it hangs from a body part.
  for (auto* part : hero->node()->Find("Ragdoll")->children())
    if (auto* b = part->Find("Blood")) splash = b;
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->activeInHierarchy());
  // Damage to a figure that is already dead must add neither a splash nor a second dead event.
  hero->Damage(nullptr);
  EXPECT_EQ(CountNamed(hero->node(), "Blood"), 1);
  EXPECT_EQ(events.dead, 1);
  EXPECT_FALSE(hero->ai()->enabled());
}

TEST_F(CharacterTest, TrampolineThrowsALimpFigureOnceAndTheGroundGetsItUp) {
  engine::Node* pad = engine::Node::Create("Trampoline");
  pad->tag = k::Tags::TRAMPOLINE;
  pad->SetLayer(k::Layers::TRAMPOLINE);
  engine::Node* top = Box("Top", {0, -0.25f, 0}, {2, 0.5f, 2}, k::Tags::TRAMPOLINE, k::Layers::TRAMPOLINE);
  top->SetParent(pad);
  // The component sits on the parent while the collider sits on the child Top, so a touch of Top
  // has to reach the trampoline above it.
  auto* trampoline = pad->AddComponent<Trampoline>();
  trampoline->Force = {3.0f, 8.0f, 0.0f};  // the pad sits at the origin, unrotated and unscaled
  engine::Node* bounce = engine::Node::Create("Bounce", pad);
  // The node is switched off before the counter is added. Otherwise the counter's OnEnable would
  // run during setup and the count would start at 1.
  bounce->SetActive(false);
  auto* counter = bounce->AddComponent<ActivationCounter>();
  trampoline->BounceAnimation = bounce;
  // The ground spans x from 2 to 16 and the pad from -1 to 1, so the throw has to carry the figure
  // sideways over the gap.
  Ground({9, -0.5f, 0}, {14, 1, 4});

  // Starting 0.3 above the pad lets the figure drop onto it and make contact by itself.
  Character* hero = Figure("Hero", {0, 0.3f, 0});
  tests::FigureEvents events;
  events.Watch(hero);
  bool limpWhenThrown = false;
  ASSERT_TRUE(E().RunUntil(
      [&] {
        if (Part(hero, "Hips")->velocity().y < 2.0f) return false;
        // The state is read in the first frame with the hips rising at 2 or more, because the
        // figure gets up again later. Dead is the ragdoll's limp state here, not the character's
        // death: the dead event count stays 0.
        limpWhenThrown = hero->ragdoll()->state() == ragdoll::RagdollState::Dead && !hero->ai()->enabled();
        return true;
      },
      2.0));
  EXPECT_TRUE(limpWhenThrown);
  // Several parts touched the pad in the same step: one throw.
  EXPECT_EQ(counter->count, 1);
  // It lands on the ground beside the trampoline, gets up and can walk again.
  ASSERT_TRUE(E().RunUntil([&] { return hero->ragdoll()->state() == ragdoll::RagdollState::Alive; }, 4.0));
  EXPECT_TRUE(hero->ai()->enabled());
  EXPECT_GT(Part(hero, "Hips")->position().x, 2.0f);
  engine::Node* exit = Target("Exit", {14.0f, 0.0f, 0.0f}, k::Tags::EXIT);
  hero->SetMoveTarget(exit);
  ASSERT_TRUE(E().RunUntil([&] { return hero->HasExit(); }, 8.0));
  EXPECT_EQ(events.dead, 0);
}

TEST_F(CharacterTest, ADeadFigureTouchingTheGroundStaysDead) {
  Character* hero = Figure("Hero", {0, 1.0f, 0});
  hero->Dead();
  // The ground is made after Dead(), so the first touch finds a dead figure. The same touch gets a
  // limp figure up in the trampoline test.
  Ground();
  Seconds(1.5);
  EXPECT_EQ(hero->ragdoll()->state(), ragdoll::RagdollState::Dead);
  EXPECT_FALSE(hero->ai()->enabled());
}

TEST_F(CharacterTest, MoveTargetChangerRedirectsFiguresByTag) {
  Ground();
  engine::Node* far = Target("Far", {10, 0, 0}, "Untagged");
  engine::Node* next = Target("Next", {-10, 0, 0}, "Untagged");
  // The zone covers x from 1.7 to 2.3 and z from -4 to 4, so it lies across both walking lines.
  // The enemy at z = 3 runs through it as well, and its kept target is therefore due to its tag.
  engine::Node* zone = Box("Zone", {2, 1.5f, 0}, {0.6f, 3, 8}, "Untagged", k::Layers::MOVE_TARGET_CHANGER);
  zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  auto* changer = zone->AddComponent<CharacterMoveTargetChanger>();
  changer->NextMoveTarget = next;
  Character* hero = Figure("Hero", {0, 0, 0});
  Character* enemy = Figure("Enemy", {0, 0, 3}, true);  // on another line: it sees nobody
  hero->ai()->moveTarget = far;
  enemy->ai()->moveTarget = far;
  Seconds(2.0);
  EXPECT_EQ(hero->ai()->moveTarget.Get(), next);
  // Without the redirect, two seconds of walking towards x = 10 would take the hero past the zone.
  EXPECT_LT(hero->characterController()->position().x, 2.2f);
  // The enemy's parts carry the "Enemy" tag, which this zone does not listen to.
  EXPECT_EQ(enemy->ai()->moveTarget.Get(), far);
  EXPECT_FALSE(enemy->enemyAi()->IsTargetFounded());
}

class CharacterSkinTest : public tests::FigureTest {};

TEST_F(CharacterSkinTest, ASkinRecolorsTheFigureAndSwapsItsHeadAccessories) {
  // Ident and Type are the two fields filled in; the skin and its template are found from them.
  auto skinRecord = [](const std::string& ident) {
    auto record = std::make_shared<ru::tovrik::core::Data::Static::ResourceStaticData>();
    record->Ident = ident;
    record->Type = "Skin";
    return record;
  };
  Character* hero = Figure("Hero", {0, 0, 0});
  engine::Node* head = hero->head();
  ASSERT_NE(head, nullptr);
  // Children of the head without a MeshRenderer are passed over, so the list holds the visible
  // accessories. Comparing the whole list also catches an old hat left on beside the new one.
  auto hatsOn = [&] {
    std::vector<std::string> names;
    for (auto* child : head->children())
      if (child->GetComponent<engine::MeshRenderer>()) names.push_back(child->name);
    return names;
  };
  // One limb mesh stands for the whole figure when its colour is checked.
  auto limbMaterial = [&] {
    auto* limb = hero->characterController()->Find("Model/Hips/Shape/Mesh")->GetComponent<engine::MeshRenderer>();
    return limb->sharedMaterial();
  };
  auto black = skinRecord("Skin.Black");
  hero->SetSkinResourceStaticData(black);
  Frames(1);
  EXPECT_EQ(hatsOn(), (std::vector<std::string>{"TopHat"}));
  EXPECT_EQ(limbMaterial(), E().resources().Load<engine::Material>("Materials/Skins/Black"));
  // The same record again does nothing; another one replaces the hat.
  hero->SetSkinResourceStaticData(black);
  // This record follows at once, with no frame in between, so the swap must also work when two
  // skins are set in the same frame.
  hero->SetSkinResourceStaticData(skinRecord("Skin.Gold"));
  Frames(1);
  EXPECT_EQ(hatsOn(), (std::vector<std::string>{"Crown"}));
  EXPECT_EQ(limbMaterial(), E().resources().Load<engine::Material>("Materials/Skins/Gold"));
  // The temporary skin instance is gone.
  for (auto* root : E().activeScene().GetRootGameObjects()) EXPECT_NE(root->name.rfind("Skin.", 0), 0u) << root->name;
  // A record without a template leaves the figure as it is (logged).
  hero->SetSkinResourceStaticData(skinRecord("Skin.Missing"));
  Frames(1);
  EXPECT_EQ(hatsOn(), (std::vector<std::string>{"Crown"}));
  EXPECT_TRUE(log->Contains("has no template"));
}
