/*
 * Registers a small asset type, finds it by its registered name and runs it through the read and
 * write functions of its TypeInfo, checking when each hook fires relative to the field access.
 */
#include "engine/assets/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/json/Json.h"

namespace {

// Records the order of the serializer's hooks around its own fields.
class HookedRecord : public engine::Asset {
 public:
  int value = 0;
  std::vector<std::string> calls;
  // Each hook notes the value it sees, so the journal shows whether the field was already filled
  // when the hook ran.
  void OnBeforeSerialize() { calls.push_back("before write " + std::to_string(value)); }
  void OnAfterDeserialize() { calls.push_back("after read " + std::to_string(value)); }
  template <class V>
  void Visit(V& v) {
    v("value", value);
  }
};

}  // namespace

ENGINE_REGISTER_ASSET(HookedRecord, "TypeRegistryTestHookedRecord");

TEST(TypeRegistry, CallsTheSerializationHooksAroundEveryReadAndWrite) {
  const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find("TypeRegistryTestHookedRecord");
  ASSERT_NE(info, nullptr);
  HookedRecord record;
  std::vector<std::string> errors;
  engine::Json in = {{"value", 7}};
  engine::JsonReader reader(in, errors);
  info->read(&record, reader);
  engine::Json out = engine::Json::object();
  engine::JsonWriter writer(out);
  // Changed between read and write, so the two journal entries can't be confused: 7 came from the
  // JSON, 9 from here.
  record.value = 9;
  info->write(&record, writer);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(out["value"], 9);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"after read 7", "before write 9"}));
}
