// Camera projections and picking rays, and the desktop overlay's panels, taps and countdown, headless.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DesktopOverlay.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// Checks run against a live Engine: camera projection, the choice of main camera and light,
// skinned bounds, then overlay panels under simulated time. Both fixtures hold the Engine as a
// member, so gtest gives each test a new one, and both set a 720 x 1280 screen. Queued taps and
// countdowns are followed by RunFrames or RunFor before their results are read. The camera starts
// away from the origin and rotated, so the projection tests exercise its whole transform.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Service<RenderSystem>().SetSize(720, 1280);
    Node* node = Node::Create("Main Camera");
    node->tag = "MainCamera";
    node->SetPosition({1, 2, -10});
    node->SetEulerAngles({10, 20, 0});
    camera = node->AddComponent<Camera>();
  }
  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripInBothProjections) {
  for (bool ortho : {false, true}) {
    camera->orthographic = ortho;
    for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(3, -1, 5), glm::vec3(-2, 4, 1)}) {
      // The z of the screen point carries the depth, which the way back needs: a pixel alone names
      // a whole line of world points.
      glm::vec3 screen = camera->WorldToScreenPoint(world);
      glm::vec3 back = camera->ScreenToWorldPoint(screen);
      EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f) << ortho;
      // The picking ray through that pixel passes through the point.
      Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
      // Taking away the part of toPoint that lies along the unit direction leaves the offset from
      // the ray. With toPoint (3, 4, 0) and direction (1, 0, 0), along is 3 and the offset (0, 4,
      // 0) has length 4. A positive along puts the point ahead of the origin.
      glm::vec3 toPoint = world - ray.origin;
      float along = glm::dot(toPoint, ray.direction);
      EXPECT_GT(along, 0.0f);
      EXPECT_NEAR(glm::length(toPoint - ray.direction * along), 0.0f, 1e-3f) << ortho;
    }
  }
}

TEST_F(CameraTest, CentreOfTheScreenLooksAlongForwardAndDepthIsDistance) {
  // Half of the 720 x 1280 set in SetUp.
  Ray ray = camera->ScreenPointToRay({360, 640});
  EXPECT_NEAR(glm::dot(ray.direction, camera->node()->forward()), 1.0f, 1e-4f);
  glm::vec3 ahead = camera->node()->position() + camera->node()->forward() * 7.0f;
  glm::vec3 screen = camera->WorldToScreenPoint(ahead);
  EXPECT_NEAR(screen.x, 360.0f, 0.01f);
  EXPECT_NEAR(screen.y, 640.0f, 0.01f);
  EXPECT_NEAR(screen.z, 7.0f, 1e-4f);
  // Depth is signed: one unit behind the camera gives a negative z, not a mirrored positive one.
  EXPECT_LT(camera->WorldToScreenPoint(camera->node()->position() - camera->node()->forward()).z, 0.0f);
}

TEST_F(CameraTest, MainCameraPrefersTheTagThenTheFirstEnabled) {
  Node* other = Node::Create("Other");
  auto* second = other->AddComponent<Camera>();
  second->depth = -5;
  EXPECT_EQ(Camera::main(), camera);
  // With no tagged camera left, the choice falls to depth among the enabled ones.
  camera->node()->tag = "Untagged";
  EXPECT_EQ(Camera::main(), second);  // lowest depth draws first
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), camera);
  // The other camera still exists but is disabled, so it is no fallback.
  DestroyImmediate(camera->node());
  EXPECT_EQ(Camera::main(), nullptr);
}

// The light in use is remembered between changes of the scenes: each change must show in the next answer.
TEST_F(CameraTest, MainLightIsTheFirstEnabledInHierarchyOrderAfterEveryChange) {
  EXPECT_EQ(Light::main(), nullptr);
  Node* sun = Node::Create("Sun");
  Node* lamp = Node::Create("Lamp");
  // Lamp gets its light before Sun does, so the answers below follow the order of the nodes, not
  // the order in which components were added.
  Light* second = lamp->AddComponent<Light>();
  EXPECT_EQ(Light::main(), second);
  Light* first = sun->AddComponent<Light>();
  EXPECT_EQ(Light::main(), first);  // the earlier root
  first->SetEnabled(false);
  EXPECT_EQ(Light::main(), second);
  first->SetEnabled(true);
  sun->SetAsLastSibling();
  EXPECT_EQ(Light::main(), second);  // reordered roots
  // The component stays enabled here; an inactive node alone rules its light out.
  lamp->SetActive(false);
  EXPECT_EQ(Light::main(), first);
  Node* holder = Node::Create("Holder");
  lamp->SetParent(holder);
  lamp->SetActive(true);
  holder->SetAsFirstSibling();
  EXPECT_EQ(Light::main(), second);  // under the first root now
  DestroyImmediate(second);
  EXPECT_EQ(Light::main(), first);
  DestroyImmediate(sun);
  EXPECT_EQ(Light::main(), nullptr);
}

TEST(SkinnedMeshRenderer, BoundsFollowTheBones) {
  Engine engine;
  auto mesh = Mesh::MakeBox({1, 1, 1});
  mesh->boneWeights.assign(mesh->vertices.size(), BoneWeight{});
  mesh->bindposes = {glm::mat4(1.0f)};
  Node* root = Node::Create("Figure");
  Node* bone = Node::Create("Hips", root);
  auto* skinned = root->AddComponent<SkinnedMeshRenderer>();
  skinned->SetSharedMesh(mesh);
  skinned->bones = {bone};
  EXPECT_NEAR(skinned->bounds().center.x, 0.0f, 1e-5f);
  bone->SetPosition({5, 0, 0});
  engine.RunFrames(1);
  EXPECT_NEAR(skinned->bounds().center.x, 5.0f, 1e-5f);
  // The box moves without growing: bounds that also kept the old pose would run from -0.5 to 5.5,
  // 6 wide with centre 2.5.
  EXPECT_NEAR(skinned->bounds().size().x, 1.0f, 1e-5f);
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.Service<RenderSystem>().SetSize(720, 1280); }
  // The rectangle is x, y, width, height. It is asked for at each call, so a tap aims at where the
  // button is now.
  glm::vec2 CloseCentre() {
    glm::vec4 r = overlay().CloseButtonRect();
    return {r.x + r.z / 2, r.y + r.w / 2};
  }
  DesktopOverlay& overlay() { return engine.Service<DesktopOverlay>(); }
  Engine engine;
};

TEST_F(OverlayTest, PanelClosesOnlyAfterItsCountdownAndSwallowsTaps) {
  int closed = 0, gameTaps = 0;
  // Stands in for the game. Only Up is counted, so one tap adds one however many phases it sends.
  engine.Service<Input>().AddPointerHandler(0, [&](const PointerEvent& e) {
    if (e.phase == PointerPhase::Up) ++gameTaps;
    return true;
  });
  OverlayPanel panel;
  panel.title = "Advertisement";
  panel.countdownSeconds = 3;
  panel.onClose = [&] { ++closed; };
  int id = overlay().ShowPanel(panel);
  engine.RunFor(1.0);
  EXPECT_FALSE(overlay().TopPanel()->closable);
  // 3 seconds less the 1 simulated; the tolerance leaves room for time advancing in whole frames.
  EXPECT_NEAR(overlay().TopPanel()->secondsLeft, 2.0, 0.05);
  engine.Service<Input>().QueueTap(CloseCentre());
  engine.RunFrames(1);
  EXPECT_TRUE(overlay().PanelVisible(id));  // too early
  EXPECT_EQ(gameTaps, 0);
  // With the 1.0 s and the single frame already run, this passes the 3 s countdown.
  engine.RunFor(2.1);
  ASSERT_TRUE(overlay().TopPanel()->closable);
  engine.Service<Input>().QueueTap({10, 10});  // not on the button: swallowed, nothing closes
  engine.RunFrames(1);
  EXPECT_TRUE(overlay().PanelVisible(id));
  engine.Service<Input>().QueueTap(CloseCentre());
  engine.RunFrames(1);
  EXPECT_FALSE(overlay().HasPanel());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(gameTaps, 0);
  engine.Service<Input>().QueueTap({10, 10});  // the game gets taps again
  engine.RunFrames(1);
  EXPECT_EQ(gameTaps, 1);
}

TEST_F(OverlayTest, OwnerDrivenPanelsToastsAndDrawing) {
  engine::OverlayPanel video;
  video.title = "Video";
  int id = overlay().ShowPanel(video);
  // The owner sets the seconds left and whether the panel may close, so PressClose is refused
  // until the second update passes true.
  overlay().UpdatePanel(id, 4.0, false);
  EXPECT_FALSE(overlay().PressClose());
  overlay().UpdatePanel(id, 0.0, true);
  overlay().ShowToast("Saved", 1.0);
  overlay().ShowBanner("Banner");
  // Drawn into the top canvas of the UI list (checked in the Render phase, before it is drawn).
  size_t items = 0;
  int order = 0;
  // One below DRAW_PRIORITY runs this ahead of the drawing in the same phase. It writes to the
  // locals by reference, so they must outlive the frames run below.
  engine.AddPhaseCallback(FramePhase::Render, RenderSystem::DRAW_PRIORITY - 1, [&] {
    auto& canvases = engine.Service<RenderSystem>().uiDrawList().canvases();
    if (canvases.empty()) return;
    items = canvases.back().items.size();
    order = canvases.back().sortingOrder;
  });
  engine.RunFrames(1);
  EXPECT_GT(items, 4u);
  // The largest int keeps the overlay's canvas above any order a game canvas can have.
  EXPECT_EQ(order, std::numeric_limits<int>::max());
  EXPECT_EQ(overlay().toastOnScreen(), "Saved");
  engine.RunFor(1.1);
  EXPECT_EQ(overlay().toastOnScreen(), "");
  EXPECT_TRUE(overlay().PressClose());
  overlay().ClosePanel(12345);  // unknown ids are ignored
}

}  // namespace
}  // namespace engine
