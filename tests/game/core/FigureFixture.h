#pragma once
// Tiny real scenes for the level-play tests: figures with an active-ragdoll rig, boxes and targets.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Character.h"
#include "game/core/CharacterAI.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"
#include "tests/support/TestSupport.h"

namespace tests {

// Records a figure's events with the frame they came in.
struct FigureEvents {
  int dead = 0;
  int exit = 0;
  void Watch(ru::tovrik::game::Character* c) {
    c->OnDead.Add([this] { ++dead; });
    c->OnExit.Add([this] { ++exit; });
  }
};

class FigureTest : public EngineTest {
 protected:
  // A static (or dynamic) box with a tag and a layer.
  engine::Node* Box(const std::string& name, glm::vec3 position, glm::vec3 size, const std::string& tag = "Untagged",
                    int layer = k::Layers::GROUND, bool dynamic = false) {
    engine::Node* n = engine::Node::Create(name);
    n->tag = tag;
    n->SetLayer(layer);
    n->SetPosition(position);
    n->AddComponent<engine::BoxCollider>()->SetSize(size);
    if (dynamic) n->AddComponent<engine::Rigidbody>();
    return n;
  }
  engine::Node* Ground(glm::vec3 position = {0, -0.5f, 0}, glm::vec3 size = {40, 1, 4}) {
    return Box("Ground", position, size, k::Tags::GROUND, k::Layers::GROUND);
  }
  engine::Node* Target(const std::string& name, glm::vec3 position, const std::string& tag) {
    engine::Node* n = engine::Node::Create(name);
    n->tag = tag;
    n->SetPosition(position);
    return n;
  }

  // A stick figure: root with Character, "Character Controller" with the AI (and Enemy), the model with
  // a humanoid bone chain, the "Ragdoll" rig with three tagged body parts. `extra` is spliced into the
  // Character component's fields.
  ru::tovrik::game::Character* Figure(const std::string& name, glm::vec3 position, bool enemy = false,
                                      const std::string& extra = "", const std::string& controllerExtra = "") {
    std::string partTag = enemy ? k::Tags::ENEMY : k::Tags::PUPPET_PHYSICS;
    std::string part = [&](const char* bone, float y, const char* collider) {
      return std::string(R"({"name": ")") + bone + R"(", "tag": ")" + partTag +
             R"(", "layer": 9, "position": [0, )" + std::to_string(y) + R"(, 0], "components": [)" + collider +
             R"(, {"type": "Rigidbody", "Mass": 2, "AngularDrag": 0.5}]})";
    }("Hips", 0.9f, R"({"type": "BoxCollider", "Size": [0.3, 0.3, 0.2]})");
    std::string legs = std::string(R"({"name": "LeftUpperLeg", "tag": ")") + partTag +
                       R"(", "layer": 9, "position": [0, 0.45, 0], "components": [{"type": "BoxCollider", "Size": [0.2, 0.8, 0.2]}, {"type": "Rigidbody", "Mass": 2}]})";
    std::string head = std::string(R"({"name": "Head", "tag": ")") + partTag +
                       R"(", "layer": 9, "position": [0, 1.45, 0], "components": [{"type": "SphereCollider", "Radius": 0.15}, {"type": "Rigidbody", "Mass": 1}]})";
    std::string text = R"({"name": ")" + name + R"(", "components": [{"type": "Character", "IsEnemy": )" +
                       (enemy ? "true" : "false") + extra + R"(}],
      "children": [
        {"name": "Character Controller", "components": [{"type": "CharacterAI")" + controllerExtra + R"(}],
         "children": [{"name": "Model", "components": [{"type": "Animator"}], "children": [
           {"name": "Hips", "position": [0, 0.9, 0], "children": [
             {"name": "LeftUpperLeg", "position": [0, -0.45, 0]},
             {"name": "Head", "position": [0, 0.55, 0]}]}]}]},
        {"name": "Ragdoll", "components": [{"type": "ActiveRagdoll", "Target": "Character Controller/Model"}],
         "children": [)" + part + ", " + legs + ", " + head + R"(]}]})";
    std::string error;
    engine::Node* root = engine::BuildFromJson(engine::Json::parse(text), nullptr, "figure " + name, error);
    EXPECT_NE(root, nullptr) << error;
    if (!root) return nullptr;
    root->SetPosition(position);
    auto* character = root->GetComponent<ru::tovrik::game::Character>();
    EXPECT_TRUE(character && character->valid());
    return character;
  }
  // Switches gravity off for a figure's body parts, so it stays where it was placed whatever holds it up.
  static void Float(ru::tovrik::game::Character* c) {
    for (auto* body : c->node()->GetComponentsInChildren<engine::Rigidbody>()) body->SetUseGravity(false);
  }
  static engine::Rigidbody* Part(ru::tovrik::game::Character* c, const std::string& name) {
    engine::Node* n = c->node()->Find(std::string("Ragdoll/") + name);
    return n ? n->GetComponent<engine::Rigidbody>() : nullptr;
  }
};

}  // namespace tests
