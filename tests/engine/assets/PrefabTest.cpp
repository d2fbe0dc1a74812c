// Templates: building, references inside a template, authored calls, clones and malformed input.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/json/Json.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

// Test component with one authored field and two methods that a template can call. The counter
// shows how often, and with what argument, they ran.
class Door : public engine::Behaviour {
 public:
  float Speed = 1.0f;
  int opened = 0;
  void Open() { ++opened; }
  void OpenBy(int n) { opened += n; }
  // Lists the methods that an authored call may name; the string is what the template writes under
  // "method".
  static void Actions(engine::ActionTable<Door>& t) {
    t("Open", &Door::Open);
    t("OpenBy", &Door::OpenBy);
  }
  template <class V>
  void Visit(V& v) {
    // The name given here is the field's key in a template. "opened" is not visited, so it is not
    // an authored field.
    v("Speed", Speed);
  }
};

// Covers the kinds of field that need more than a plain value: references to a component and to a
// node, an event with authored calls, and a list.
class Switch : public engine::Behaviour {
 public:
  engine::Ref<Door> Target;
  engine::Ref<engine::Node> Lamp;
  engine::Event<> OnPress;
  std::vector<int> Codes;
  template <class V>
  void Visit(V& v) {
    v("Target", Target);
    v("Lamp", Lamp);
    v("OnPress", OnPress);
    v("Codes", Codes);
  }
};

// The string is the name that templates use as "type", and it differs from the class name.
ENGINE_REGISTER_COMPONENT(Door, "TestDoor");
ENGINE_REGISTER_COMPONENT(Switch, "TestSwitch");

// Parses an inline template. The path matters only for messages: the error tests look for it in
// the log.
std::unique_ptr<engine::Prefab> Make(const char* text) {
  auto prefab = std::make_unique<engine::Prefab>();
  prefab->path = "Tests/Inline";
  prefab->root = engine::Json::parse(text);
  return prefab;
}

using PrefabTest = tests::EngineTest;

TEST_F(PrefabTest, BuildsTreeWithFieldsReferencesAndCalls) {
  // References are written as node names. "Target" must end up as the Door component on that node
  // and "Lamp" as the node itself.
  auto prefab = Make(R"({
    "name": "Room", "position": [1, 2, 3], "rotation": [0, 90, 0],
    "children": [
      { "name": "Door", "layer": "GROUND", "components": [ { "type": "TestDoor", "Speed": 2.5 } ] },
      { "name": "Lamp", "active": false },
      { "name": "Switch", "components": [ { "type": "TestSwitch", "Target": "Door", "Lamp": "Lamp",
          "Codes": [3, 1, 2],
          "OnPress": [ { "target": "Door", "type": "TestDoor", "method": "Open" },
                       { "target": "Door", "type": "TestDoor", "method": "OpenBy", "argument": 10 },
                       { "target": "Lamp", "type": "Node", "method": "SetActive", "argument": true } ] } ] }
    ] })");
  engine::Node* room = engine::Instantiate(*prefab);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->position(), glm::vec3(1, 2, 3));
  auto* door = room->Find("Door")->GetComponent<Door>();
  EXPECT_FLOAT_EQ(door->Speed, 2.5f);
  // The layer was written by name, and "GROUND" stands for layer 31.
  EXPECT_EQ(room->Find("Door")->layer(), 31);
  auto* sw = room->Find("Switch")->GetComponent<Switch>();
  EXPECT_EQ(sw->Target.Get(), door);
  EXPECT_EQ(sw->Codes, (std::vector<int>{3, 1, 2}));
  EXPECT_FALSE(room->Find("Lamp")->activeSelf());
  // The calls run with their authored arguments: Open adds 1 and OpenBy adds 10, which makes 11.
  // The third call is made on a node and not on a component, and it switches on the lamp that was
  // built inactive.
  sw->OnPress.Raise();
  EXPECT_EQ(door->opened, 11);
  EXPECT_TRUE(room->Find("Lamp")->activeSelf());
}

TEST_F(PrefabTest, CloneRepointsInternalReferencesAndKeepsExternalOnes) {
  auto* outside = engine::Node::Create("Outside");
  auto* original = engine::Node::Create("Original");
  auto* doorNode = engine::Node::Create("Door", original);
  auto* door = doorNode->AddComponent<Door>();
  door->Speed = 7;
  auto* sw = engine::Node::Create("Switch", original)->AddComponent<Switch>();
  sw->Target = door;
  // Lies outside the subtree that is copied, unlike the door.
  sw->Lamp = outside;
  engine::Node* copy = engine::Instantiate(original);
  ASSERT_NE(copy, nullptr);
  auto* copiedDoor = copy->Find("Door")->GetComponent<Door>();
  auto* copiedSwitch = copy->Find("Switch")->GetComponent<Switch>();
  EXPECT_NE(copiedDoor, door);
  EXPECT_FLOAT_EQ(copiedDoor->Speed, 7.0f);
  // The copied switch must point at the copied door, or pressing it would open the original. The
  // lamp has no copy, so that reference stays as it was.
  EXPECT_EQ(copiedSwitch->Target.Get(), copiedDoor);
  EXPECT_EQ(copiedSwitch->Lamp.Get(), outside);
}

// One malformed template: a name for the test, the JSON text, and a part of the message that has
// to appear in the log.
struct BadCase {
  const char* name;
  const char* text;
  const char* fault;
};
// GoogleTest finds this by its name and parameter type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class PrefabErrorTest : public tests::EngineTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PrefabErrorTest, MalformedTemplatesFailWithThePathAndLeaveNothing) {
  auto prefab = Make(GetParam().text);
  // Counted before the attempt, so that a half-built tree left among the scene's roots would show
  // up as a difference.
  size_t before = E().activeScene().rootCount();
  EXPECT_EQ(engine::Instantiate(*prefab), nullptr);
  EXPECT_EQ(E().activeScene().rootCount(), before);
  EXPECT_TRUE(log->Contains("Tests/Inline")) << "error names the template";
  EXPECT_TRUE(log->Contains(GetParam().fault)) << "error names the fault: " << GetParam().fault;
}

// Most faults are given as a path into the JSON: "/children/0/position" is the position of the
// first child. The function at the end names each test after its case, and GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefabErrorTest,
    ::testing::Values(
        BadCase{"UnknownType", R"({"name":"A","components":[{"type":"NoSuchThing"}]})", "/components/0/type"},
        BadCase{"FieldOfTheWrongKind", R"({"name":"A","components":[{"type":"TestDoor","Speed":"fast"}]})",
                "/components/0/Speed"},
        BadCase{"ShortVector", R"({"name":"A","children":[{"name":"B","position":[1,2]}]})", "/children/0/position"},
        BadCase{"MissingReference", R"({"name":"A","components":[{"type":"TestSwitch","Target":"Missing"}]})",
                "Missing"},
        BadCase{"CallOnAMissingComponent",
                R"({"name":"A","components":[{"type":"TestSwitch","OnPress":[{"target":"","type":"TestDoor","method":"Open"}]}]})",
                "TestDoor"},
        BadCase{"MissingNestedTemplate", R"({"name":"A","prefab":"Prefabs/DoesNotExist"})", "/prefab"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
