/*
 * Plays short clips on nodes and checks the poses they leave, then checks how an Animator finds
 * bones and keeps parameters. Slide builds the clips used by the first two tests, and the third
 * reads its clip from a template. Time passes only through RunFor, and most runs last longer than
 * the clip so that the final pose can be compared closely.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/json/Json.h"

using namespace engine;

namespace {

// Moves x from 0 to 2 in one second, so it stands at 1 halfway. A relative clip adds this to the
// position where the node was when play began.
std::shared_ptr<AnimationClip> Slide(const std::string& name, WrapMode mode, bool relative) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->wrapMode = mode;
  AnimationCurve curve;
  curve.property = "localPosition";
  curve.relative = relative;
  curve.keys = {{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}};
  clip->curves.push_back(curve);
  return clip;
}

TEST(AnimationTest, PlaysOnActivationAndRestartsOnEveryActivation) {
  Engine engine;
  Node* feedback = Node::Create("Feedback");
  // Kept inactive until the clip is added, because activation starts it.
  feedback->SetActive(false);
  auto* anim = feedback->AddComponent<Animation>();
  anim->Clips.push_back(Slide("Pop", WrapMode::Once, false));
  EXPECT_FALSE(anim->isPlaying());
  feedback->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("Pop"));
  engine.RunFor(0.5);
  EXPECT_NEAR(feedback->localPosition().x, 1.0f, 0.05f);
  engine.RunFor(1.0);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(feedback->localPosition().x, 2.0f, 1e-4f);  // holds the last pose
  feedback->SetActive(false);
  // Activation puts the node back in the first pose immediately: x is 0 before any frame has run.
  feedback->SetActive(true);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(feedback->localPosition().x, 0.0f, 1e-4f);

  ASSERT_EQ(anim->GetClipCount(), 1);
  AnimationState* s = anim->states()[0];
  EXPECT_EQ(s->name, "Pop");
  EXPECT_FLOAT_EQ(s->length(), 1.0f);
  // An unknown clip name is reported by the return value, not by an exception.
  EXPECT_FALSE(anim->Play("Missing"));
}

TEST(AnimationTest, RelativeClipsStepFromWhereTheNodeIsAndLoopsWrap) {
  Engine engine;
  Node* platform = Node::Create("Platform");
  platform->SetLocalPosition({5, 0, 0});
  auto* anim = platform->AddComponent<Animation>();
  // Otherwise a clip could start by itself and disturb the steps counted below.
  anim->PlayAutomatically = false;
  anim->Clips.push_back(Slide("Step", WrapMode::Once, true));
  anim->Clips.push_back(Slide("Loop", WrapMode::Loop, false));
  anim->Play("Step");
  engine.RunFor(1.5);
  EXPECT_NEAR(platform->localPosition().x, 7.0f, 1e-4f);
  // The second step begins where the first one ended: 5 + 2 = 7, then 7 + 2 = 9. The half second
  // left over in each run adds nothing.
  anim->Play("Step");
  engine.RunFor(1.5);
  EXPECT_NEAR(platform->localPosition().x, 9.0f, 1e-4f);
  anim->Play("Loop");
  // This clip is not relative, so the 9 is forgotten. 1.25 seconds is 0.25 into the second cycle,
  // which gives x = 0.5.
  engine.RunFor(1.25);
  EXPECT_TRUE(anim->IsPlaying("Loop"));
  EXPECT_FALSE(anim->IsPlaying("Step"));
  EXPECT_NEAR(platform->localPosition().x, 0.5f, 0.1f);  // a quarter into its second cycle
}

TEST(AnimationTest, ClipsAuthoredInATemplatePlay) {
  Engine engine;
  auto prefab = std::make_shared<Prefab>();
  // The curve's path names the child to turn, starting from the node that holds the Animation. The
  // clip lasts half a second, so after one second Deck rests at its last key.
  prefab->root = Json::parse(R"({"name": "Lift", "components": [{"type": "Animation", "Clips": [
      {"Name": "Up", "WrapMode": 0, "Curves": [{"Path": "Deck", "Property": "localEulerAngles",
        "Keys": [{"Time": 0, "Value": [0, 0, 0]}, {"Time": 0.5, "Value": [0, 0, 90]}]}]}]}],
    "children": [{"name": "Deck"}]})");
  Node* lift = Instantiate(*prefab);
  ASSERT_NE(lift, nullptr);
  engine.RunFor(1.0);
  EXPECT_NEAR(lift->Find("Deck")->localEulerAngles().z, 90.0f, 0.5f);
}

TEST(AnimatorTest, MapsHumanBonesByNameIgnoringRigPrefixes) {
  Engine engine;
  Node* model = Node::Create("Model");
  // Both separators, ":" and "_", are covered, and a name without a prefix works as well.
  Node* hips = Node::Create("mixamorig:Hips", model);
  Node* spine = Node::Create("mixamorig_Spine", hips);
  Node* head = Node::Create("Head", spine);
  Node* explicitHand = Node::Create("Paw", spine);
  auto* animator = model->AddComponent<Animator>();
  // "Paw" matches no bone name, so only this entry can lead to it.
  animator->Bones["LeftHand"] = explicitHand;
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), hips);
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Spine), spine);
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), head);
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftHand), explicitHand);
  // A bone that is not in the model gives null, and the model still counts as human.
  EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::RightFoot), nullptr);
  EXPECT_TRUE(animator->isHuman());
  animator->SetFloat("Forward", 0.5f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0.5f);
  // Reading a parameter that was never set gives false.
  EXPECT_FALSE(animator->GetBool("Missing"));
}

}  // namespace
