/*
 * Pins down the JSON text that records are stored as and the way such text fills an existing
 * record. Each record lists its members in one Visit template that serves both directions: ToJson
 * writes them in visit order, and FromJsonOverwrite looks each one up by name. Text that is not a
 * complete JSON object fails before any field is touched. A bad value inside a good object costs
 * only its own field, while the result reports the path and is marked partial.
 */
#include "engine/json/Json.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

enum class Status { NotChecked = 0, NotAccepted = 1, Accepted = 2 };

// The strings passed to Visit are the stored keys, so renaming one breaks text that is already
// saved, while renaming the C++ member alone does not.
struct Consent {
  engine::Event<> OnChanged;
  Status _status = Status::NotChecked;
  template <class V>
  void Visit(V& v) {
    v("OnChanged", OnChanged);
    v("_status", _status);
  }
};

struct Item {
  int Type = 0;
  std::string Ident;
  int32_t Amount = 0;
  template <class V>
  void Visit(V& v) {
    v("Type", Type);
    v("Ident", Ident);
    v("Amount", Amount);
  }
};

struct Stats {
  engine::Event<> DataChangedEvent;
  uint32_t _registrationTime = 0;
  int32_t _gamesStarted = 0;
  template <class V>
  void Visit(V& v) {
    v("DataChangedEvent", DataChangedEvent);
    v("_registrationTime", _registrationTime);
    v("_gamesStarted", _gamesStarted);
  }
};

struct Base {
  Stats _statistics;
  std::vector<Item> _items;
  // An unset name is written as an empty string, neither as null nor left out.
  std::optional<std::string> _name;
  template <class V>
  void Visit(V& v) {
    v("_statistics", _statistics);
    v("_items", _items);
    v("_name", _name);
  }
};

struct Derived : Base {
  int32_t _level = 0;
  float Delay = 0.0f;
  bool Flag = false;
  template <class V>
  void Visit(V& v) {
    // This Visit hides the one in Base, so the base members have to be visited explicitly; calling
    // it first puts them ahead in the text.
    Base::Visit(v);
    v("_level", _level);
    v("Delay", Delay);
    v("Flag", Flag);
  }
};

// Enumerations are stored as their number, here Accepted as 2.
TEST(JsonStoredForm, ConsentRecordIsWrittenByteForByte) {
  Consent consent;
  consent._status = Status::Accepted;
  consent.OnChanged.Add([] {});  // code-added handlers are never stored
  EXPECT_EQ(engine::ToJson(consent), R"({"OnChanged":{"m_PersistentCalls":{"m_Calls":[]}},"_status":2})");
}

// The values probe the number forms: the largest uint32_t must come out as 4294967295 and not as
// -1, and 0.1f as 0.1 without the extra digits it would show as a double.
TEST(JsonStoredForm, MembersInDeclarationOrderBaseFirstWithTheValueForms) {
  Derived record;
  record._statistics._registrationTime = std::numeric_limits<uint32_t>::max();
  record._statistics._gamesStarted = -3;
  record._items = {{0, "Skin.Red", 1}, {1, "Chest.First", 2}};
  record._level = 7;
  record.Delay = 0.1f;
  record.Flag = true;
  EXPECT_EQ(engine::ToJson(record),
            R"({"_statistics":{"DataChangedEvent":{"m_PersistentCalls":{"m_Calls":[]}},"_registrationTime":4294967295,)"
            R"("_gamesStarted":-3},"_items":[{"Type":0,"Ident":"Skin.Red","Amount":1},)"
            R"({"Type":1,"Ident":"Chest.First","Amount":2}],"_name":"","_level":7,"Delay":0.1,"Flag":true})");
  Derived empty;
  EXPECT_NE(engine::ToJson(empty).find(R"("_items":[],"_name":"")"), std::string::npos);
}

TEST(JsonStoredForm, FillingInPlace) {
  Derived record;
  record._name = "Keep";
  record._level = 4;
  // Three entries against one in the text tell replacing from merging: a merge would leave three.
  record._items = {{0, "A", 1}, {0, "B", 2}, {0, "C", 3}};
  int raised = 0;
  record._statistics.DataChangedEvent.Add([&] { ++raised; });
  // The address is compared after reading, since a nested record that was rebuilt elsewhere would
  // lose the handler added above.
  Stats* nested = &record._statistics;

  // Unknown keys, at the top level and inside a nested record, are skipped without an error.
  auto result = engine::FromJsonOverwrite(
      R"({"_statistics":{"_gamesStarted":9,"Unknown":[1,2]},"_items":[{"Ident":"Z","Amount":5}],)"
      R"("_level":11,"NoSuchField":{"x":1},"Flag":true})",
      record);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(record._level, 11);                   // present: overwritten
  EXPECT_EQ(record._name, "Keep");                // absent: kept
  EXPECT_TRUE(record.Flag);
  EXPECT_EQ(&record._statistics, nested);         // nested record filled in place ...
  EXPECT_EQ(record._statistics._gamesStarted, 9);
  EXPECT_EQ(record._statistics._registrationTime, 0u);
  record._statistics.DataChangedEvent.Raise();    // ... keeping its subscribers
  EXPECT_EQ(raised, 1);
  ASSERT_EQ(record._items.size(), 1u);            // lists replaced, not merged
  EXPECT_EQ(record._items[0].Ident, "Z");
  EXPECT_EQ(record._items[0].Amount, 5);
  EXPECT_EQ(record._items[0].Type, 0);

  // A null name read back from its stored form.
  Derived fresh;
  ASSERT_TRUE(engine::FromJsonOverwrite(R"({"_level":1})", fresh));
  EXPECT_FALSE(fresh._name.has_value());
}

TEST(JsonStoredForm, RoundTripReadsWhatWasWritten) {
  Derived record;
  record._items = {{2, "Pay", 3}};
  // The quotes need escaping in the text, and the last three bytes are one UTF-8 character that
  // must come through whole.
  record._name = "Ann \"the\" \xE2\x98\x83";
  record._statistics._registrationTime = 1700000000u;
  record.Delay = 2.5f;
  Derived copy;
  ASSERT_TRUE(engine::FromJsonOverwrite(engine::ToJson(record), copy));
  // The records have no equality operator, so their stored texts are compared instead.
  EXPECT_EQ(engine::ToJson(copy), engine::ToJson(record));
}

TEST(JsonStoredForm, BadTextIsAnErrorAndLeavesTheRecordUntouched) {
  const char* texts[] = {
      "",
      "{",
      R"({"_level":5,"_items":[{"Ident":"A")",  // truncated
      "not json at all",
      "[1,2,3]",
      "42",
  };
  // The truncated text holds a complete _level of 5 before it breaks off. The record still keeps
  // 3, so the whole text is parsed before the first field is written. The last two texts are valid
  // JSON but not objects.
  for (const char* text : texts) {
    Derived record;
    record._level = 3;
    auto result = engine::FromJsonOverwrite(text, record);
    EXPECT_FALSE(result) << text;
    EXPECT_FALSE(result.error.empty()) << text;
    EXPECT_FALSE(result.partial) << text;  // nothing was read
    EXPECT_EQ(record._level, 3) << text;
  }
}

// Numbers must not wrap into range: 4294967296 is 2^32 and would become 0 in 32 bits, and -1 would
// become 4294967295 as unsigned. Every field starts with a value of its own, so that a stray write
// shows up.
TEST(JsonStoredForm, ValuesOfTheWrongKindOrOutOfRangeAreErrorsAndLeaveTheField) {
  struct Case {
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {R"({"_level":"seven"})", "/_level"},
      {R"({"_level":4294967296})", "/_level"},          // does not fit 32 bits
      {R"({"_level":1e30})", "/_level"},
      {R"({"_statistics":{"_registrationTime":-1}})", "/_statistics/_registrationTime"},
      {R"({"_statistics":{"_registrationTime":8589934592}})", "/_statistics/_registrationTime"},
      {R"({"_statistics":5})", "/_statistics"},
      {R"({"_items":{"Ident":"A"}})", "/_items"},
      {R"({"_name":12})", "/_name"},
  };
  for (const auto& c : cases) {
    Derived record;
    record._level = 3;
    record._statistics._registrationTime = 10;
    record._items = {{0, "Keep", 1}};
    record._name = "Keep";
    auto result = engine::FromJsonOverwrite(c.text, record);
    EXPECT_FALSE(result) << c.text;
    EXPECT_TRUE(result.partial) << c.text;
    // The path leads from the outermost record inward, with a slash before each key.
    EXPECT_NE(result.error.find(c.path), std::string::npos) << c.text << " -> " << result.error;
    EXPECT_EQ(record._level, 3) << c.text;
    EXPECT_EQ(record._statistics._registrationTime, 10u) << c.text;
    EXPECT_EQ(record._items.size(), 1u) << c.text;
    EXPECT_EQ(record._name, "Keep") << c.text;
  }
  // The fields that were fine are still read.
  Derived record;
  // The call reports failure because of _level, yet Flag, which comes later, is set.
  EXPECT_FALSE(engine::FromJsonOverwrite(R"({"_level":"x","Flag":true})", record));
  EXPECT_TRUE(record.Flag);
}

}  // namespace

// Gives the reader the lowest and highest valid number of Status, both inclusive. The cases below
// depend on it when they expect 3 and -1 to be refused.
ENGINE_ENUM_RANGE(Status, 0, 2);

namespace {

struct Placed {
  glm::vec3 Position{0.0f};
  // GLM's constructor takes w first, so this is the identity rotation.
  glm::quat Rotation{1, 0, 0, 0};
  Status _status = Status::NotChecked;
  float Speed = 1.0f;
  int32_t _level = 0;
  std::vector<Item> _items;
  template <class V>
  void Visit(V& v) {
    v("Position", Position);
    v("Rotation", Rotation);
    v("_status", _status);
    v("Speed", Speed);
    // A field may be narrower than its type: 2147483647 fits an int32_t but is refused here, while
    // 0 and 1000 themselves are allowed.
    v("_level", _level, engine::ValueRange<int32_t>{0, 1000});
    v("_items", _items);
  }
};

// Members of the wrong type inside vectors and rotations, enumeration values without a meaning, numbers
// past a float and values past a field's own range: each an error with its path, the field untouched.
TEST(JsonStoredForm, WrongTypesAndRangesInsideValuesAreErrorsWithTheirPath) {
  struct Case {
    const char* text;
    const char* path;
  } cases[] = {
      {R"({"Rotation":[0,"x",0,1]})", "/Rotation"},
      {R"({"Rotation":[0,90,null]})", "/Rotation"},
      {R"({"Rotation":[0,1e39,0]})", "/Rotation"},
      {R"({"Position":[1,{"a":1},3]})", "/Position"},
      {R"({"Position":{"x":"1"}})", "/Position/x"},
      {R"({"_status":3})", "/_status"},
      {R"({"_status":-1})", "/_status"},
      {R"({"_status":18446744073709551615})", "/_status"},
      {R"({"_status":1.5})", "/_status"},
      {R"({"Speed":1e39})", "/Speed"},
      {R"({"Speed":"fast"})", "/Speed"},
      {R"({"_level":2147483647})", "/_level"},
      {R"({"_level":-5})", "/_level"},
      {R"({"_items":[{"Type":"0","Ident":"Bad"}]})", "/_items/0/Type"},
  };
  // 1e39 is a valid double but lies past the largest float, about 3.4e38. 18446744073709551615 is
  // 2^64 - 1, which would turn into -1 in a signed 64-bit integer. List elements appear in the
  // path by index, as in /_items/0/Type.
  for (const auto& c : cases) {
    Placed record;
    record.Position = {1, 2, 3};
    record._level = 7;
    record._status = Status::Accepted;
    auto result = engine::FromJsonOverwrite(c.text, record);
    EXPECT_FALSE(result) << c.text;
    EXPECT_TRUE(result.partial) << c.text;
    EXPECT_NE(result.error.find(c.path), std::string::npos) << c.text << " -> " << result.error;
    EXPECT_EQ(record.Position, glm::vec3(1, 2, 3)) << c.text;
    EXPECT_EQ(record.Rotation, glm::quat(1, 0, 0, 0)) << c.text;
    EXPECT_EQ(record._status, Status::Accepted) << c.text;
    EXPECT_EQ(record.Speed, 1.0f) << c.text;
    EXPECT_EQ(record._level, 7) << c.text;
    EXPECT_TRUE(record._items.empty()) << c.text << ": a half-read element is left out";
  }
  Placed record;
  // The highest allowed values, 2 and 1000, are accepted, which shows that both upper limits are
  // inclusive.
  EXPECT_TRUE(engine::FromJsonOverwrite(R"({"_status":2,"_level":1000,"Rotation":[0,0,0,1]})", record));
  EXPECT_EQ(record._status, Status::Accepted);
  EXPECT_EQ(record._level, 1000);
}

}  // namespace
