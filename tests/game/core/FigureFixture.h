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
#include "tests/support/GameTest.h"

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
  engine::Node* Ground(glm::vec3 position = {0, -0.5f, 0}, glm::vec3 size = {40, 1, 12}) {
    return Box("Ground", position, size, k::Tags::GROUND, k::Layers::GROUND);
  }
  engine::Node* Target(const std::string& name, glm::vec3 position, const std::string& tag) {
    engine::Node* n = engine::Node::Create(name);
    n->tag = tag;
    n->SetPosition(position);
    return n;
  }

  // A stick figure from the shipped templates (Prefabs/Characters/Hero or Enemy) standing at `position`.
  ru::tovrik::game::Character* Figure(const std::string& name, glm::vec3 position, bool enemy = false) {
    engine::Node* root = engine::InstantiatePath(enemy ? "Prefabs/Characters/Enemy" : "Prefabs/Characters/Hero");
    EXPECT_NE(root, nullptr);
    if (!root) return nullptr;
    root->name = name;
    root->SetPosition(position);
    auto* character = root->GetComponent<ru::tovrik::game::Character>();
    EXPECT_TRUE(character && character->valid());
    return character;
  }
  static engine::Rigidbody* Part(ru::tovrik::game::Character* c, const std::string& name) {
    engine::Node* n = c->node()->Find(std::string("Ragdoll/") + name);
    return n ? n->GetComponent<engine::Rigidbody>() : nullptr;
  }
};

}  // namespace tests
