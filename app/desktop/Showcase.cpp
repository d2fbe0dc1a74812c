/*
 * Builds a small sample level from primitive meshes and puts it in place when there is no camera
 * to look through. EnsureCamera asks for the main camera first and calls BuildShowcase only when
 * it gets none. BuildShowcase hangs the level's nodes under one root, so that node stands for the
 * whole level. Part makes one mesh node, Figure groups several of them under a node of its own,
 * and Mat supplies their materials, from the content folder or as a plain colour.
 */
#include "app/desktop/Showcase.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace app::desktop {

namespace {

// The fallback colour is used only when the load gives null, so the level still has its colours
// without the content files. Each fallback is a new Material: with no "Spikes" file, the five
// spikes get five separate ones.
std::shared_ptr<engine::Material> Mat(engine::Engine& engine, const std::string& name, glm::vec4 fallback) {
  if (auto m = engine.resources().Load<engine::Material>("Materials/" + name)) return m;
  return std::make_shared<engine::Material>(fallback);
}

// Position, scale and angles are local to the parent, so the limbs of a figure follow its root.
engine::Node* Part(engine::Node* parent, const char* name, const char* mesh, glm::vec3 position, glm::vec3 scale,
                   std::shared_ptr<engine::Material> material, glm::vec3 euler = glm::vec3(0.0f)) {
  engine::Node* node = engine::Node::Create(name, parent);
  node->SetLocalPosition(position);
  node->SetLocalScale(scale);
  node->SetLocalEulerAngles(euler);
  auto* r = node->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = std::move(material);
  return node;
}

// A stick figure: head, body, arms and legs as capsules, standing with its feet at the node.
engine::Node* Figure(engine::Engine& engine, engine::Node* parent, glm::vec3 at, const std::string& skin, bool crown) {
  engine::Node* root = engine::Node::Create("Character", parent);
  root->SetLocalPosition(at);
  // Loaded once and handed to head, body and limbs alike; the crown has its own.
  auto body = Mat(engine, "Skins/" + skin, {1, 1, 1, 1});
  Part(root, "Head", "Sphere", {0, 1.62f, 0}, glm::vec3(0.42f), body);
  Part(root, "Body", "Capsule", {0, 1.1f, 0}, {0.2f, 0.33f, 0.2f}, body);
  Part(root, "ArmL", "Capsule", {-0.2f, 1.08f, 0}, {0.1f, 0.28f, 0.1f}, body, {0, 0, -25});
  Part(root, "ArmR", "Capsule", {0.2f, 1.08f, 0}, {0.1f, 0.28f, 0.1f}, body, {0, 0, 25});
  Part(root, "LegL", "Capsule", {-0.1f, 0.4f, 0}, {0.11f, 0.38f, 0.11f}, body, {0, 0, -8});
  Part(root, "LegR", "Capsule", {0.1f, 0.4f, 0}, {0.11f, 0.38f, 0.11f}, body, {0, 0, 8});
  if (crown) Part(root, "Crown", "Cylinder", {0, 1.9f, 0}, {0.26f, 0.07f, 0.26f}, Mat(engine, "Accessories/Gold", {1, 0.8f, 0.2f, 1}));
  return root;
}

}  // namespace

engine::Node* BuildShowcase(engine::Engine& engine) {
  engine::Node* root = engine::Node::Create("Showcase");
  engine::Node* cameraNode = engine::Node::Create("Main Camera", root);
  cameraNode->tag = "MainCamera";
  // From 6.5 up and 22 back, a pitch of 14 degrees brings the centre of the view to about y = 1 at
  // z = 0, where the platforms stand (6.5 - 22 * tan 14).
  cameraNode->SetPosition({0, 6.5f, -22});
  cameraNode->SetEulerAngles({14, 0, 0});
  auto* camera = cameraNode->AddComponent<engine::Camera>();
  camera->fieldOfView = 45;
  camera->backgroundColor = {0.62f, 0.86f, 1.0f, 1};
  camera->backgroundTopColor = {0.33f, 0.62f, 0.98f, 1};
  engine::Node* sun = engine::Node::Create("Directional Light", root);
  sun->SetEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>();

  // With cubes one unit on a side, the ground's top is at y = 0 (-0.5 + 1 / 2) and the platforms'
  // tops are at 1.75 and 3.25. The figures below are placed at exactly those heights, so change
  // them together.
  Part(root, "Ground", "Cube", {0, -0.5f, 2}, {60, 1, 30}, Mat(engine, "Ground", {0.42f, 0.8f, 0.52f, 1}));
  Part(root, "PlatformLeft", "Cube", {-4, 1.5f, 0}, {5, 0.5f, 2}, Mat(engine, "Platform", {0.93f, 0.94f, 0.97f, 1}));
  Part(root, "PlatformRight", "Cube", {4.5f, 3, 0}, {4, 0.5f, 2}, Mat(engine, "Platform", {0.93f, 0.94f, 0.97f, 1}));
  // Centres run from x = -0.8 to 0.8, in the gap between the platforms. Their y is half the 0.7
  // height, which rests them on the ground.
  for (int i = 0; i < 5; ++i)
    Part(root, "Spike", "Cone", {-0.8f + i * 0.4f, 0.35f, 0}, {0.35f, 0.7f, 0.35f}, Mat(engine, "Spikes", {0.55f, 0.58f, 0.65f, 1}));
  Figure(engine, root, {-4.6f, 1.75f, 0}, "Default", false);
  Figure(engine, root, {-2.6f, 1.75f, 0}, "Red", true);
  Figure(engine, root, {4.2f, 3.25f, 0}, "Blue", false);
  Part(root, "Bomb", "Sphere", {2.6f, 0.45f, 0}, glm::vec3(0.9f), Mat(engine, "Bomb", {0.16f, 0.17f, 0.22f, 1}));
  Part(root, "Fuse", "Cylinder", {2.6f, 1.0f, 0}, {0.08f, 0.15f, 0.08f}, Mat(engine, "Rope", {0.75f, 0.55f, 0.3f, 1}));
  engine::Node* exit = Part(root, "Exit", "Cube", {5.5f, 4.4f, 0}, {1.2f, 2.2f, 0.3f}, Mat(engine, "Exit", {0.2f, 0.85f, 0.45f, 1}));
  exit->tag = "Exit";
  Part(root, "ButtonBase", "Cylinder", {1, 0.1f, -1.5f}, {0.9f, 0.1f, 0.9f}, Mat(engine, "ButtonBase", {0.3f, 0.32f, 0.4f, 1}));
  Part(root, "ButtonTop", "Cylinder", {1, 0.25f, -1.5f}, {0.7f, 0.1f, 0.7f}, Mat(engine, "Button", {0.95f, 0.2f, 0.25f, 1}));

  engine::Node* rope = engine::Node::Create("Rope", root);
  auto* line = rope->AddComponent<engine::LineRenderer>();
  // The last point shares x = 2.6 with the bomb, the fuse and the sparks; they have to move
  // together.
  line->positions = {{1.5f, 3.25f, 0}, {2.2f, 2.6f, 0}, {2.6f, 1.15f, 0}};
  line->SetWidth(0.08f);
  line->material = Mat(engine, "Rope", {0.75f, 0.55f, 0.3f, 1});

  engine::Node* sparks = engine::Node::Create("Sparks", root);
  sparks->SetPosition({2.6f, 1.2f, 0});
  auto* ps = sparks->AddComponent<engine::ParticleSystem>();
  ps->looping = true;
  ps->rateOverTime = 40;
  ps->burst = 5;
  ps->startSpeed = 2;
  ps->startLifetime = 0.6f;
  ps->gravityModifier = 0.3f;
  ps->startColor = {1, 0.85f, 0.3f, 1};
  ps->endColor = {1, 0.3f, 0.1f, 0};
  ps->randomSeed = 7;
  return root;
}

// The whole sample level comes along with the camera, and its root is not handed back. Call
// BuildShowcase directly to keep hold of it.
bool EnsureCamera(engine::Engine& engine) {
  if (engine::Camera::main()) return false;
  BuildShowcase(engine);
  return true;
}

}  // namespace app::desktop
