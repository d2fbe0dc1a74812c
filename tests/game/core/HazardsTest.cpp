// Enemies, bows and arrows, bombs, and mechanisms moving real bodies.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/scene/Scene.h"
#include "game/core/Arrow.h"
#include "game/core/Bomb.h"
#include "game/core/Bow.h"
#include "game/core/Enemy.h"
#include "game/core/Level14Rotator.h"
#include "game/core/utils/TweenOnEnable.h"
#include "game/core/utils/ManagerLookup.h"
#include "game/data/GameDynamicDataContainer.h"
#include "packages/audio/AudioSource.h"
#include "packages/audio/AudioSystem.h"
#include "packages/audio/RecordingAudioBackend.h"
#include "tests/game/core/FigureFixture.h"

using namespace ru::tovrik::game;

namespace {
// Whether the physics ignores contacts between some body part of a and some body part of b.
bool AnyPairIgnored(Character* a, Character* b) {
  // Compares every collider of one figure with every collider of the other and stops at the first
  // ignored pair, so true does not mean that all pairs are ignored.
  for (auto* ca : a->node()->GetComponentsInChildren<engine::Collider>())
    for (auto* cb : b->node()->GetComponentsInChildren<engine::Collider>())
      if (engine::Physics::GetIgnoreCollision(ca, cb)) return true;
  return false;
}
// Each layer number becomes one bit of the mask. The scenery layers are included so that a wall
// can stop a sight ray before it reaches a figure.
constexpr int SIGHT = (1 << k::Layers::PUPPET_PHYSICS) | (1 << k::Layers::GROUND) | (1 << k::Layers::GROUND_OBJECTS);
// Figures alone. The bow takes this as its shoot mask beside SIGHT, so scenery can block its view
// but is no reason to shoot.
constexpr int VICTIMS = 1 << k::Layers::PUPPET_PHYSICS;
}  // namespace

class EnemyTest : public tests::FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    Ground();
  }
  Character* MakeEnemy(glm::vec3 at) { return Figure("Enemy", at, true); }
};

TEST_F(EnemyTest, LocksOnAlongEitherRayAndRuns) {
  // The hero stands on one side and then on the other, so both sight rays are tried. Each pass
  // builds its own pair of figures.
  for (float side : {-3.0f, 3.0f}) {
    Character* enemy = MakeEnemy({0, 0, 0});
    Character* hero = Figure("Hero", {side, 0, 0});
    Frames(2);
    ASSERT_TRUE(enemy->enemyAi()->IsTargetFounded()) << "hero at " << side;
    engine::Node* seen = enemy->enemyAi()->target();
    // The target is a node inside the figure, not its root, so its owner is looked up through the
    // parents.
    EXPECT_EQ(seen->GetComponentInParent<Character>(), hero);
    EXPECT_EQ(enemy->ai()->moveTarget.Get(), seen);
    EXPECT_FALSE(enemy->ai()->walkByDefault);
    // Locked: move-target changers no longer redirect it.
    engine::Node* elsewhere = Target("Elsewhere", {0, 0, 10}, "Untagged");
    enemy->SetMoveTarget(elsewhere);
    EXPECT_EQ(enemy->ai()->moveTarget.Get(), seen);
    // Both figures must go before the next pass, or the new enemy could lock on to the old hero.
    engine::DestroyImmediate(enemy->node());
    engine::DestroyImmediate(hero->node());
  }
}

TEST_F(EnemyTest, AWallBlocksTheSightUntilItIsGone) {
  Character* enemy = MakeEnemy({0, 0, 0});
  Figure("Hero", {-4, 0, 0});  // the figure the wall hides
  // The wall stands between x = -2.15 and -1.85, halfway along the line from the enemy at 0 to the
  // hero at -4.
  engine::Node* wall = Box("Wall", {-2, 1, 0}, {0.3f, 3, 3}, "Untagged", k::Layers::GROUND_OBJECTS);
  Seconds(0.5);
  EXPECT_FALSE(enemy->enemyAi()->IsTargetFounded());
  // Half a second without a victim must not end the search: the enemy has to keep looking and lock
  // on within two frames once the line is free.
  engine::DestroyImmediate(wall);
  Frames(2);
  EXPECT_TRUE(enemy->enemyAi()->IsTargetFounded());
}

TEST_F(EnemyTest, ALockedEnemyRunsAtItsVictimAndKillsOnContact) {
  Character* enemy = MakeEnemy({0, 0, 0});
  Character* hero = Figure("Hero", {-4, 0, 0});
  tests::FigureEvents events;
  events.Watch(hero);
  // No move target is set for either figure, so the enemy has to see the hero, cross the distance
  // and touch it by itself.
  ASSERT_TRUE(E().RunUntil([&] { return hero->IsDead(); }, 5.0));
  EXPECT_TRUE(enemy->enemyAi()->IsTargetFounded());
  EXPECT_FALSE(enemy->IsDead());
  // The figures may go on touching after the kill, and those contacts must not raise a second dead
  // event.
  Seconds(0.5);
  EXPECT_EQ(events.dead, 1);
}

TEST_F(EnemyTest, ADeadEnemysTouchOnlyStopsTheCollision) {
  Character* enemy = MakeEnemy({0, 0, 3});
  Character* hero = Figure("Hero", {-4, 0, 0});
  Frames(2);
  enemy->Dead();
  engine::Collision touch;
  touch.collider = Part(hero, "Hips")->node()->GetComponent<engine::Collider>();
  touch.thisCollider = Part(enemy, "Hips")->node()->GetComponent<engine::Collider>();
  enemy->OnCollision(touch);
  EXPECT_FALSE(hero->IsDead());
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(touch.collider.Get(), touch.thisCollider.Get()));
}

TEST_F(EnemyTest, HeroesWalkThroughEachOther) {
  engine::Node* left = Target("Left", {-4, 0, 0}, "Untagged");
  engine::Node* right = Target("Right", {4, 0, 0}, "Untagged");
  // The two start 3 apart and walk towards each other, so they must meet near x = 0. Ending beyond
  // -2 and 2 is possible only by passing through.
  Character* a = Figure("A", {1.5f, 0, 0});
  Character* b = Figure("B", {-1.5f, 0, 0});
  a->ai()->moveTarget = left;
  b->ai()->moveTarget = right;
  Seconds(3.0);
  EXPECT_FALSE(a->IsDead());
  EXPECT_FALSE(b->IsDead());
  EXPECT_TRUE(AnyPairIgnored(a, b));
  EXPECT_LT(a->characterController()->position().x, -2.0f);
  EXPECT_GT(b->characterController()->position().x, 2.0f);
}

class BowTest : public tests::FigureTest {
 protected:
  // A bow at (5, 1, 0) aiming along -x with its arrow in front of it.
  Bow* MakeBow(float delay) {
    engine::Node* bowNode = engine::Node::Create("Bow");
    bowNode->SetPosition({5, 1, 0});
    engine::Node* arrowNode = Box("Arrow", {4.6f, 1, 0}, {0.4f, 0.06f, 0.06f}, k::Tags::SPIKES, k::Layers::ARROW, true);
    arrowNode->SetParent(bowNode);
    auto* body = arrowNode->GetComponent<engine::Rigidbody>();
    // A kinematic body is not moved by forces, so the arrow stays in front of the bow until the
    // shot.
    body->SetIsKinematic(true);
    body->SetMass(5.0f);
    // Without gravity the flight stays level at y = 1, which lets the tests place their victims on
    // a straight line.
    body->SetUseGravity(false);
    arrowNode->AddComponent<Arrow>();
    auto* bow = bowNode->AddComponent<Bow>();
    bow->LayerMask = SIGHT;
    bow->ShootLayerMask = VICTIMS;
    bow->Arrow = arrowNode;
    bow->ShootDelay = delay;
    return bow;
  }
};

TEST_F(BowTest, ShootsOnceAfterItsDelayAndTheArrowSticksToWhatItHits) {
  Bow* bow = MakeBow(0.3f);
  engine::Node* arrow = bow->Arrow.Get();
  // The dummy's layer is in both masks, so it can be seen and shot at. Its near face is at x =
  // 0.25, where the arrow should stick.
  engine::Node* dummy = Box("Dummy", {0, 1, 0}, {0.5f, 2, 2}, "Untagged", k::Layers::PUPPET_PHYSICS);
  Seconds(0.2);
  EXPECT_FALSE(bow->isShoot());
  // The victim leaves the line of fire before the delay is over: the scheduled shot still goes.
  dummy->SetPosition({0, 1, 30});
  // About 0.4 seconds have now passed in all, more than the delay of 0.3.
  Seconds(0.2);
  EXPECT_TRUE(bow->isShoot());
  // The dummy comes back roughly 0.1 seconds after the shot, in time for the arrow to hit it.
  dummy->SetPosition({0, 1, 0});
  Seconds(1.0);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->parent(), dummy);
  // A stuck arrow loses its body and collider and moves to the ignoring layer, so it takes no
  // further part in the physics and simply follows its new parent.
  EXPECT_EQ(arrow->layer(), k::Layers::IGNORE_ALL);
  EXPECT_EQ(arrow->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_EQ(arrow->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_NEAR(arrow->position().x, 0.25f, 0.3f);
  // It moves with what it stuck to.
  dummy->SetPosition({0, 3, 0});
  EXPECT_NEAR(arrow->position().y, 3.0f, 0.2f);
}

TEST_F(BowTest, ArrowHitKillsAFigure) {
  Bow* bow = MakeBow(0.0f);
  Ground();
  Character* hero = Figure("Hero", {0, 0, 0});
  Seconds(1.0);
  EXPECT_TRUE(bow->isShoot());
  EXPECT_TRUE(hero->IsDead());
  engine::Node* arrow = bow->Arrow.Get();
  ASSERT_TRUE(arrow);
  // The arrow hangs somewhere under the figure it hit, so the owner is found by walking up from
  // it.
  EXPECT_EQ(arrow->GetComponentInParent<Character>(), hero);
}

class BowGameTest : public tests::GameTest {};

TEST_F(BowGameTest, NoShotAfterTheLevelWasWon) {
  engine::Node* bowNode = engine::Node::Create("Bow");
  engine::Node* arrowNode = engine::Node::Create("Arrow", bowNode);
  arrowNode->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  arrowNode->AddComponent<Arrow>();
  auto* bow = bowNode->AddComponent<Bow>();
  bow->Arrow = arrowNode;
  auto* data = ManagerLookup::Find<Data::GameDynamicDataContainer>();
  ASSERT_NE(data, nullptr);
  // The same bow is refused with the flag set and fires once it is cleared, so the flag is the
  // cause of the refusal. It also shows that a refused call does not use up the shot.
  data->Temp.CurrentLevelCompleted = true;
  bow->Shoot();
  EXPECT_FALSE(bow->isShoot());
  data->Temp.CurrentLevelCompleted = false;
  bow->Shoot();
  EXPECT_TRUE(bow->isShoot());
}

TEST_F(BowGameTest, TheShotAndTheHitAreHeard) {
  // High above the level: the arrow flies into a thick wall.
  engine::Node* bowNode = engine::Node::Create("Bow");
  bowNode->SetPosition({0, 80, 0});
  engine::Node* arrowNode = engine::Node::Create("Arrow", bowNode);
  arrowNode->SetLayer(k::Layers::ARROW);
  arrowNode->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.06f, 0.06f});
  auto* body = arrowNode->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  arrowNode->AddComponent<Arrow>();
  engine::Node* wall = engine::Node::Create("Wall");
  wall->SetLayer(k::Layers::GROUND);
  // The wall fills x from -8 to -4, so the arrow has about 4 units to fly before it hits.
  wall->SetPosition({-6, 80, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 4});
  auto* bow = bowNode->AddComponent<Bow>();
  bow->Arrow = arrowNode;
  auto* recorder = E().Service<audio::AudioSystem>().recorder();
  // Clearing drops the sounds recorded up to now, so the counts below belong to this shot.
  recorder->Clear();
  bow->Shoot();
  // No frame has run since Shoot(), so the shot sound must be played inside the call, while the
  // hit sound has to wait for the contact.
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ArrowShot"), 1);
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ArrowHit"), 0);
  Seconds(0.5);
  EXPECT_EQ(arrowNode->parent(), wall);
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ArrowHit"), 1);
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/ArrowShot"), 1);
}

class BombTest : public tests::FigureTest {};

TEST_F(BombTest, KillsEveryFigureInItsRadiusAndPushesBodies) {
  Ground();
  Character* near1 = Figure("Near1", {-2, 0, 0});
  Character* near2 = Figure("Near2", {2.5f, 0, 0});
  Character* far = Figure("Far", {12, 0, 0});
  // The crate is on the figures' layer because the bomb reaches bodies through LayersToDamage. It
  // has no Character, so it can only be pushed.
  engine::Node* crate = Box("Crate", {0, 0.5f, 1.5f}, {0.5f, 0.5f, 0.5f}, "Untagged", k::Layers::PUPPET_PHYSICS, true);
  Seconds(0.3);
  engine::Node* bombNode = engine::Node::Create("Bomb");
  bombNode->SetLayer(k::Layers::BOMB);
  // The bomb starts above the ground and falls. Touching the ground, whose layer is in
  // LayersToExplode, sets it off near x = 0, with the near figures 2 and 2.5 away and the far one
  // 12 away against a radius of 4.
  bombNode->SetPosition({0, 2, 0});
  bombNode->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  bombNode->AddComponent<engine::Rigidbody>();
  auto* bomb = bombNode->AddComponent<Bomb>();
  bomb->LayersToExplode = 1 << k::Layers::GROUND;
  bomb->LayersToDamage = VICTIMS;
  bomb->Radius = 4.0f;
  bomb->Force = 800.0f;
  auto effect = std::make_shared<engine::Prefab>();
  // The effect is a bare named node, so it can be recognised among the scene's root nodes.
  effect->root = engine::Json::parse(R"({"name": "Boom"})");
  bomb->ExplosionTemplate = effect;
  // The reference turns empty when the node is destroyed. A plain pointer would be left dangling
  // and could not be tested.
  engine::Ref<engine::Node> bombRef(bombNode);
  ASSERT_TRUE(E().RunUntil([&] { return !bombRef; }, 3.0));
  EXPECT_TRUE(near1->IsDead());
  EXPECT_TRUE(near2->IsDead());
  EXPECT_FALSE(far->IsDead());
  // Several parts of one figure in range: one splash of damage only.
  EXPECT_EQ(near1->bloodCount(), 0);
  Frames(3);
  glm::vec3 push = crate->GetComponent<engine::Rigidbody>()->velocity();
  EXPECT_GT(glm::length(push), 0.5f);
  // The crate stands at z = 1.5 and the bomb at z = 0, so a push away from the blast points along
  // +z.
  EXPECT_GT(push.z, 0.0f);
  // The effect is gone 1.5 s later.
  bool effectAlive = false;
  for (auto* root : E().activeScene().GetRootGameObjects()) effectAlive |= root->name == "Boom";
  EXPECT_TRUE(effectAlive);
  Seconds(1.6);
  effectAlive = false;
  for (auto* root : E().activeScene().GetRootGameObjects()) effectAlive |= root->name == "Boom";
  EXPECT_FALSE(effectAlive);
}

TEST_F(BombTest, TheBlastIsHeardOnceAndTheBombsOwnSoundGoes) {
  engine::Node* bombNode = engine::InstantiatePath("Prefabs/Hazards/Bomb");
  ASSERT_NE(bombNode, nullptr);
  bombNode->SetPosition({3, 2, 0});
  auto* recorder = E().Service<audio::AudioSystem>().recorder();
  // Held through a reference because the source is expected to be destroyed, which is checked
  // below after the blast.
  engine::Ref<audio::AudioSource> fuse(bombNode->GetComponent<audio::AudioSource>());
  ASSERT_TRUE(fuse);
  EXPECT_TRUE(fuse->isPlaying()) << "the fuse hisses from the start";
  auto* bomb = bombNode->GetComponent<Bomb>();
  bomb->Boom();
  bomb->Boom();  // a second contact of the same step
  bomb->CancelInvoke("Explosion");  // keeps the bomb, so that only its sound can have gone
  Frames(2);
  // Boom() ran twice, so a count of 1 shows that the second call had no effect of its own.
  EXPECT_EQ(recorder->PlayCount("Audio/Sounds/Explosion"), 1);
  EXPECT_FALSE(fuse) << "the bomb's own audio source is destroyed";
  EXPECT_EQ(recorder->playingEffects(), 1) << "only the blast sounds";
  engine::Node* effect = nullptr;
  for (auto* root : E().activeScene().GetRootGameObjects())
    if (root->name == "Explosion") effect = root;
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->GetComponent<audio::AudioSource>()->enabled()) << "the effect's own source stays off";
}

// The scene draws with one directional light, so a light in the explosion effect is switched off (the
// effect's flash is its cue's) and the bomb's own light goes with it; an effect without one leaves the
// bomb's light alone.
TEST_F(BombTest, ALightInTheEffectStaysOffAndTakesTheBombsOwnLight) {
  auto lit = std::make_shared<engine::Prefab>();
  lit->root = engine::Json::parse(R"({"name": "LitBoom", "components": [{"type": "Light"}]})");
  auto plain = std::make_shared<engine::Prefab>();
  plain->root = engine::Json::parse(R"({"name": "PlainBoom"})");
  // Builds a shipped bomb, gives it a light of its own and replaces its effect, so the two bombs
  // differ in the effect and the place alone.
  auto bombWith = [&](std::shared_ptr<engine::Prefab> effect, float x) {
    engine::Node* node = engine::InstantiatePath("Prefabs/Hazards/Bomb");
    node->SetPosition({x, 2, 0});
    node->AddComponent<engine::Light>();
    auto* bomb = node->GetComponent<Bomb>();
    bomb->ExplosionTemplate = std::move(effect);
    return bomb;
  };
  Bomb* first = bombWith(lit, -20);
  Bomb* second = bombWith(plain, 20);
  // References are taken before the blasts, so it can be told afterwards which light was
  // destroyed.
  engine::Ref<engine::Light> firstLight(first->GetComponent<engine::Light>());
  engine::Ref<engine::Light> secondLight(second->GetComponent<engine::Light>());
  for (Bomb* bomb : {first, second}) {
    bomb->Boom();
    bomb->CancelInvoke("Explosion");  // keeps the bombs, so that only their lights can have gone
  }
  Frames(2);
  engine::Node* effect = nullptr;
  for (auto* root : E().activeScene().GetRootGameObjects())
    if (root->name == "LitBoom") effect = root;
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->GetComponent<engine::Light>()->enabled());
  EXPECT_FALSE(firstLight) << "the bomb's own light is destroyed";
  EXPECT_TRUE(secondLight && secondLight->enabled()) << "an effect without a light leaves the bomb's on";
}

class MovingMechanismTest : public tests::FigureTest {};

TEST_F(MovingMechanismTest, ASteppingPlatformCarriesADynamicBody) {
  // The platform's top is at 0.2 and the crate's underside starts at 0.25, so the crate first
  // drops a little and comes to rest.
  engine::Node* platform = Box("Platform", {0, 0, 0}, {3, 0.4f, 3}, "Untagged", k::Layers::GROUND_OBJECTS);
  engine::Node* crate = Box("Crate", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, "Untagged", k::Layers::DEFAULT, true);
  engine::Node* step = engine::Node::Create("Up", platform);
  // The tween begins when its node is enabled. The node is switched off before the component is
  // added, so the platform waits until the crate has settled.
  step->SetActive(false);
  auto* tween = step->AddComponent<TweenOnEnable>();
  tween->Target = platform;
  tween->Value = {0, 1.5f, 0};
  tween->Duration = 1.0f;
  tween->DeactivateOnComplete = true;
  Seconds(0.5);
  // The settled height is measured, not assumed, so the check below compares how far the crate
  // rose with the platform's 1.5.
  float before = crate->position().y;
  step->SetActive(true);
  // Half a second more than the tween's duration, so the platform has stopped and the crate can
  // settle on it again.
  Seconds(1.5);
  EXPECT_NEAR(platform->position().y, 1.5f, 1e-3f);
  EXPECT_NEAR(crate->position().y - before, 1.5f, 0.15f);
}

TEST_F(MovingMechanismTest, ARotatorTurnsItsRealCollider) {
  // The bar reaches from x = -2 to 2 but is only 0.3 high. After 90 degrees it reaches from y = -2
  // to 2 and is 0.3 wide.
  engine::Node* bar = Box("Bar", {0, 0, 0}, {4, 0.3f, 1}, "Untagged", k::Layers::GROUND_OBJECTS);
  auto* rotator = bar->AddComponent<Level14Rotator>();
  rotator->RotationAngle = 90;
  // This ray at x = 1.5 hits the flat bar. The same ray must miss after the turn, which shows that
  // the collider turned and not just the node.
  EXPECT_TRUE(engine::Physics::Raycast({1.5f, 5, 0}, {0, -1, 0}, 10.0f));
  rotator->Action();
  Seconds(1.0);
  // Standing upright now: a ray down beside the centre misses it, a ray across hits it high up.
  EXPECT_FALSE(engine::Physics::Raycast({1.5f, 5, 0}, {0, -1, 0}, 10.0f));
  // At y = 1.5 this ray would have passed over the flat bar, whose top was at 0.15, so the hit
  // comes from the upright one.
  EXPECT_TRUE(engine::Physics::Raycast({-5, 1.5f, 0}, {1, 0, 0}, 10.0f));
}

