// Screen and visual components, headless.
#include <gtest/gtest.h>

#include "core/utils/BrightnessEffect.h"
#include "core/utils/CameraDepthTextureModeChanger.h"
#include "core/utils/CanvasSafeAreaResizer.h"
#include "core/utils/CanvasScreenSpaceCameraAutoCamera.h"
#include "core/utils/CircleLineRenderer.h"
#include "core/utils/DebugDisplay.h"
#include "core/utils/EffectController.h"
#include "core/utils/MouseCursor.h"
#include "core/utils/OffscreenIndicator.h"
#include "core/utils/RandomLocalization.h"
#include "core/utils/TextureMover.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "packages/localization/Localize.h"

using namespace engine;
using namespace ru::tovrik::core::Utils;

namespace {

// Each test gets its own Engine, built before the test body creates nodes. Static data such as
// DebugDisplay::myLog is not part of it and has to be cleared by hand.
class VisualTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(VisualTest, SafeAreaResizerSpansTheSafeArea) {
  Node* panel = Node::Create("Panel");
  auto* rt = panel->AddComponent<RectTransform>();
  auto* resizer = panel->AddComponent<CanvasSafeAreaResizer>();
  // No cut-outs: the whole screen.
  EXPECT_EQ(rt->anchorMin(), glm::vec2(0, 0));
  // The anchors are already set when the component has been added; no frame has run yet.
  EXPECT_EQ(rt->anchorMax(), glm::vec2(1, 1));
  // The area is x, y, width and height, measured from the bottom. On a screen 1280 high the
  // anchors become 64 / 1280 = 0.05 and (64 + 1152) / 1280 = 0.95.
  Screen::SetSafeArea({0, 64, 720, 1152});  // a notch at the top, a bar at the bottom
  engine.RunFrames(1);
  EXPECT_NEAR(rt->anchorMin().y, 0.05f, 1e-6f);
  EXPECT_NEAR(rt->anchorMax().y, 0.95f, 1e-6f);
  // Unchanged safe area: the anchors a designer changed stay.
  rt->SetAnchorMin({0.2f, 0.2f});
  engine.RunFrames(1);
  EXPECT_EQ(rt->anchorMin(), glm::vec2(0.2f, 0.2f));
  // The area applied last is kept, which tells the resizer whether there is anything new to apply.
  EXPECT_EQ(resizer->LastSafeArea, glm::vec4(0, 64, 720, 1152));
}

TEST_F(VisualTest, CircleLineRendererPointsAndRecompute) {
  Node* node = Node::Create("Circle");
  auto* line = node->AddComponent<LineRenderer>();
  auto* circle = node->AddComponent<CircleLineRenderer>();
  circle->segments = 4;
  circle->xradius = 1;
  circle->yradius = 1;
  engine.RunFrames(1);
  // Four segments need five points, because the last one repeats the first to close the circle.
  ASSERT_EQ(line->positionCount(), 5);
  // The angle starts at the top and runs clockwise: x follows the sine and y the cosine, so 90
  // degrees gives (1, 0).
  const glm::vec3 expected[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(line->GetPosition(i)[c], expected[i][c], 1e-5f) << i;
  // The points are relative to the node, so the circle moves along with it.
  EXPECT_FALSE(line->useWorldSpace);
  // The counter is read after the first frame, so the checks below see only later work: none while
  // the fields stay the same, one pass after a change.
  int computed = circle->computations();
  engine.RunFrames(2);
  EXPECT_EQ(circle->computations(), computed);  // nothing changed
  circle->xradius = 2;
  engine.RunFrames(1);
  EXPECT_EQ(circle->computations(), computed + 1);
  EXPECT_NEAR(line->GetPosition(1).x, 2.0f, 1e-5f);
  // A quarter arc from 90 degrees: the sweep stops at 180.
  circle->StartAngle = 90;
  // EndAngle is the length of the sweep and not its final direction: 90 + 90 = 180. Eight segments
  // make steps of 11.25 degrees, and point 8 is the end of the arc, where y is the cosine of 180
  // degrees times a radius of 1.
  circle->EndAngle = 90;
  circle->segments = 8;
  engine.RunFrames(1);
  EXPECT_NEAR(line->GetPosition(0).x, 2.0f, 1e-5f);
  EXPECT_NEAR(line->GetPosition(8).y, -1.0f, 1e-5f);
  circle->segments = 0;  // no step to take: one point, no division by zero
  engine.RunFrames(1);
  EXPECT_EQ(line->positionCount(), 1);
}

TEST_F(VisualTest, TextureMoverRunsToOneAndWrapsToZeroOnTheSharedMaterial) {
  auto material = std::make_shared<Material>();
  Node* a = Node::Create("A");
  // The renderer and the test hold the same material, so an offset written by the mover can be
  // read here directly.
  a->AddComponent<MeshRenderer>()->material = material;
  auto* mover = a->AddComponent<TextureMover>();
  // Only x moves, at the default speed, which brings it to about 0.5 after half a second.
  mover->OffsetYSpeed = 0.0f;
  engine.RunFor(0.5, 50);
  EXPECT_NEAR(material->GetTextureOffset("_MainTex").x, 0.5f, 0.03f);
  engine.RunFor(0.45, 50);
  EXPECT_GT(material->GetTextureOffset("_MainTex").x, 0.9f);
  // Now 1.05 seconds have passed in total. The offset went beyond 1 and started again from 0, so
  // it is small once more.
  engine.RunFor(0.1, 50);
  EXPECT_LT(material->GetTextureOffset("_MainTex").x, 0.1f);
}

TEST_F(VisualTest, DebugDisplayKeepsTheNewest50000Characters) {
  // The log is static and may hold text from earlier, which would spoil the size checks.
  DebugDisplay::myLog.clear();
  Log::SetConsoleEnabled(false);
  auto* display = Node::Create("Debug")->AddComponent<DebugDisplay>();
  std::string chunk(999, 'a');
  // 60 times 999 is 59940 characters, enough to force the log to be cut.
  for (int i = 0; i < 60; ++i) Log::Info(chunk);
  Log::Info("newest");
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(DebugDisplay::myLog.size(), DebugDisplay::MAX_LOG);
  // Searching backwards from position 0 can match only at the start, so this says that the newest
  // message comes first.
  EXPECT_EQ(DebugDisplay::myLog.rfind("newest", 0), 0u);
  EXPECT_EQ(display->output, "newest");
  EXPECT_NE(display->stack.find('\n'), std::string::npos) << "the calling stack, frame by frame: " << display->stack;
  // A disabled display no longer receives messages, so its last output must stay as it is.
  display->SetEnabled(false);
  Log::Info("after");
  EXPECT_EQ(display->output, "newest");

  // The stack it is handed is kept; a cut never splits a character ("é" is two bytes).
  DebugDisplay::myLog.clear();
  std::string accents;
  // Two bytes for each character make this text twice as long as the log may be.
  for (size_t i = 0; i < DebugDisplay::MAX_LOG; ++i) accents += "\xC3\xA9";
  display->HandleLog("x", "at Level.Tap");
  display->HandleLog(accents, "at Log.Info");
  EXPECT_EQ(display->stack, "at Log.Info");
  EXPECT_EQ(DebugDisplay::myLog.size(), DebugDisplay::MAX_LOG);  // an even cut: whole characters
  display->HandleLog("y", "");                                   // 1 + 1 + 0 + 1 bytes move the cut mid-character
  // The three new bytes in front are an odd number, so the limit falls between the two bytes of a
  // character. The first half is dropped too, which leaves the log one byte short.
  EXPECT_EQ(DebugDisplay::myLog.size(), DebugDisplay::MAX_LOG - 1);
  // 0xC3 is the first byte of "é", so finding it last would mean that its second byte was cut off.
  EXPECT_NE(static_cast<unsigned char>(DebugDisplay::myLog.back()), 0xC3u) << "no half character at the end";
  DebugDisplay::myLog.clear();
}

TEST_F(VisualTest, OffscreenIndicatorFollowsOwnerAndFacesTarget) {
  Node* owner = Node::Create("Owner");
  owner->SetPosition({1, 2, 3});
  Node* target = Node::Create("Target");
  target->SetPosition({1, 2, 10});
  auto* indicator = Node::Create("Arrow")->AddComponent<OffscreenIndicator>();
  indicator->SetOwner(owner);
  // Setting the owner moves the arrow at once, without a frame. Setting the target turns it at
  // once too.
  EXPECT_EQ(indicator->node()->position(), glm::vec3(1, 2, 3));
  indicator->SetTarget(target);
  EXPECT_NEAR(indicator->node()->forward().z, 1.0f, 1e-4f);
  // The owner is now past the target, from z = 3 to z = 20 with the target at 10, so the arrow has
  // to turn round. This change is picked up only as frames run.
  owner->SetPosition({1, 2, 20});
  engine.RunFrames(3);
  EXPECT_EQ(indicator->node()->position(), glm::vec3(1, 2, 20));
  EXPECT_NEAR(indicator->node()->forward().z, -1.0f, 1e-4f);
}

TEST_F(VisualTest, EffectControllerPlaysAndRemovesItsObjectAfterTheDuration) {
  Node* node = Node::Create("Blood");
  auto* ps = node->AddComponent<ParticleSystem>();
  ps->duration = 0.5f;
  // With this off, the particle system would not start by itself, so playing below shows that the
  // controller started it.
  ps->playOnAwake = false;
  node->AddComponent<EffectController>();
  // The Ref turns false once the node is destroyed, where a raw pointer would be left dangling.
  Ref<Node> ref(node);
  engine.RunFrames(1);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  // About 0.3 seconds are inside the duration of 0.5, and the second run takes the total to about
  // 0.6, past it.
  engine.RunFor(0.3);
  EXPECT_TRUE(ref);
  engine.RunFor(0.3);
  EXPECT_FALSE(ref);
}

TEST_F(VisualTest, RandomLocalizationPicksOneOfItsTerms) {
  Node* node = Node::Create("Tip");
  auto* text = node->AddComponent<localization::Localize>();
  auto* random = node->AddComponent<RandomLocalization>();
  // The terms are filled in after the component is added, so the pick has to wait for the first
  // frame.
  random->Terms = {"Tips.One", "Tips.Two", "Tips.Three"};
  engine.RunFrames(1);
  EXPECT_TRUE(std::find(random->Terms.begin(), random->Terms.end(), text->Term) != random->Terms.end()) << text->Term;
  // No terms: nothing to pick, nothing breaks.
  Node* empty = Node::Create("Empty");
  empty->AddComponent<localization::Localize>();
  empty->AddComponent<RandomLocalization>();
  engine.RunFrames(1);
}

TEST_F(VisualTest, CameraHelpersSetTheMainCamera) {
  Node* camNode = Node::Create("Main Camera");
  // The helpers are given no camera; this tag is how they can find it.
  camNode->tag = "MainCamera";
  auto* camera = camNode->AddComponent<Camera>();
  Node* changer = Node::Create("Depth");
  // The mode must be set before the component wakes, since it is applied on activation. Hence the
  // node is switched off, set up and switched on again.
  changer->SetActive(false);
  changer->AddComponent<CameraDepthTextureModeChanger>()->DepthTextureMode = DepthTextureDepth | DepthTextureDepthNormals;
  changer->SetActive(true);
  EXPECT_EQ(camera->depthTextureMode, DepthTextureDepth | DepthTextureDepthNormals);
  Node* ui = Node::Create("Canvas");
  auto* canvas = ui->AddComponent<Canvas>();
  ui->AddComponent<CanvasScreenSpaceCameraAutoCamera>();
  // No frame has run, so the canvas got its camera as soon as the component was added.
  EXPECT_EQ(canvas->worldCamera.Get(), camera);
}

TEST_F(VisualTest, MouseCursorFollowsThePrimaryButtonAndRestoresOnDisable) {
  auto normal = std::make_shared<Sprite>();
  auto clicked = std::make_shared<Sprite>();
  auto* cursor = Node::Create("Cursor")->AddComponent<MouseCursor>();
  cursor->CursorSprite = normal;
  cursor->CursorCenter = {3, 4};
  cursor->CursorClickedSprite = clicked;
  engine.RunFrames(1);
  EXPECT_EQ(Cursor::current(), normal);
  EXPECT_EQ(Cursor::currentHotspot(), glm::vec2(3, 4));
  // Queued input takes effect only when frames run, so each event is followed by a short run
  // before the cursor is checked.
  Input::Current().QueuePointer({0, PointerPhase::Down, {10, 10}});
  engine.RunFor(0.1);
  EXPECT_EQ(Cursor::current(), clicked);
  Input::Current().QueuePointer({0, PointerPhase::Up, {10, 10}});
  engine.RunFor(0.1);
  EXPECT_EQ(Cursor::current(), normal);
  cursor->SetEnabled(false);
  // Without a sprite and with a zero hotspot, the cursor is back to the system's own. Disabling
  // does this at once.
  EXPECT_EQ(Cursor::current(), nullptr);
  EXPECT_EQ(Cursor::currentHotspot(), glm::vec2(0, 0));
}

TEST_F(VisualTest, ImageEffectSwitchesItselfOffWithoutImageEffectSupport) {
  auto* effect = Node::Create("Camera")->AddComponent<BrightnessEffect>();
  effect->shader = engine.resources().Load<Shader>("Shaders/BrightnessEffect");
  // Stops the test if the shader did not load, so that the effect switching off cannot be blamed
  // on a missing shader.
  ASSERT_TRUE(effect->shader);
  engine.RunFrames(1);
  EXPECT_FALSE(effect->enabled());  // the null renderer runs no image effects
  EXPECT_FALSE(effect->hasMaterial());
}

}  // namespace

#include "core/utils/TextLinksHandler.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"

namespace {

TEST(TextLinksHandler, FindsTheLinkUnderTheClickOnly) {
  // The click points are worked out from glyph positions, which do not exist without a font.
  if (!Font::Default()) GTEST_SKIP() << "no font";
  Engine engine;
  Node* root = Node::Create("Canvas");
  root->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
  EnsureRectTransform(root);
  Node* label = Node::Create("Label", root);
  auto* rt = EnsureRectTransform(label);
  rt->SetSizeDelta({600, 100});
  auto* text = label->AddComponent<Text>();
  text->text = "Read <link=\"https://example.org/terms\">terms</link> now";
  text->fontSize = 40;
  text->alignment = TextAnchor::MiddleLeft;
  auto* links = label->AddComponent<TextLinksHandler>();
  // Where the glyphs are: lay out the shown text the same way and take the first letter of "terms".
  UiText run;
  run.text = text->text;
  run.richText = true;
  // Size, rectangle and alignment must match those of the component, or the points below would
  // miss the letters it shows.
  run.pixelSize = text->EffectivePixelSize();
  run.rectMin = rt->rect().min();
  run.rectSize = rt->rect().size();
  run.alignment = text->alignment;
  auto glyphs = Font::Default()->Layout(run);
  // Tags and spaces produce no glyphs: 4 + 5 + 3 = 12. So "terms" covers indexes 4 to 8, and index
  // 9 is the "n" of "now".
  ASSERT_EQ(glyphs.size(), 12u);  // "Read" "terms" "now"
  glm::mat3 toScreen = rt->LocalToScreen(true);
  auto screenOf = [&](const Font::PlacedGlyph& g) {
    // The small shift from the pen position puts the point inside the letter and not on its edge.
    // The third coordinate of 1 lets the matrix apply its translation.
    return glm::vec2(toScreen * glm::vec3(g.pen + glm::vec2(3.0f, 10.0f), 1.0f));
  };
  EXPECT_EQ(links->FindLinkAt(screenOf(glyphs[4])), "https://example.org/terms");  // 't'
  EXPECT_EQ(links->FindLinkAt(screenOf(glyphs[8])), "https://example.org/terms");  // 's'
  EXPECT_EQ(links->FindLinkAt(screenOf(glyphs[0])), "");                           // 'R'
  EXPECT_EQ(links->FindLinkAt(screenOf(glyphs[9])), "");                           // 'n'
  // A "<" that opens no tag stays in the text, as in "1 < 2".
  EXPECT_EQ(Font::StripRichText("a <b>b</b> <color=#f00>c</color> 1 < 2"), "a b c 1 < 2");
}

}  // namespace
