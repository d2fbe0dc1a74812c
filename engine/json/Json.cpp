/*
 * Wraps the JSON library in plain functions and converts event calls to and from JSON. The
 * json_access functions test, read and build single values, JsonHolder keeps one value on the
 * heap, and the detail functions build on both the library and the checked readers at the top. The
 * Get functions do not test the type themselves, so callers use the matching Is function first; a
 * mismatch makes the library throw.
 */
#include "engine/json/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool ToFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  double v = j.get<double>();
  // A value such as 1e39 is finite as a double but exceeds the float maximum, so it is refused and
  // out stays untouched.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
  out = float(v);
  return true;
}

std::string StringMember(const Json& j, const char* key, const std::string& fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}


// The pointer is set from the start, which lets the copy and assignment members dereference it
// without a test.
JsonHolder::JsonHolder() : _value(std::make_unique<Json>()) {}
JsonHolder::~JsonHolder() = default;
JsonHolder::JsonHolder(const JsonHolder& other) : _value(std::make_unique<Json>(*other._value)) {}
// Moves the value, not the pointer, so the source still owns a Json and can be assigned again.
JsonHolder::JsonHolder(JsonHolder&& other) noexcept : _value(std::make_unique<Json>(std::move(*other._value))) {}
JsonHolder& JsonHolder::operator=(const JsonHolder& other) {
  *_value = *other._value;
  return *this;
}
JsonHolder& JsonHolder::operator=(JsonHolder&& other) noexcept {
  *_value = std::move(*other._value);
  return *this;
}
JsonHolder& JsonHolder::operator=(const Json& value) {
  *_value = value;
  return *this;
}
JsonHolder& JsonHolder::operator=(Json&& value) {
  *_value = std::move(value);
  return *this;
}

}  // namespace engine

namespace engine::json_access {

bool IsNull(const Json& j) { return j.is_null(); }
bool IsBoolean(const Json& j) { return j.is_boolean(); }
bool IsNumber(const Json& j) { return j.is_number(); }
// Also true for unsigned values, so test IsUnsigned first where a number may exceed the int64_t
// range.
bool IsInteger(const Json& j) { return j.is_number_integer(); }
bool IsUnsigned(const Json& j) { return j.is_number_unsigned(); }
bool IsFloat(const Json& j) { return j.is_number_float(); }
bool IsString(const Json& j) { return j.is_string(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsObject(const Json& j) { return j.is_object(); }

bool AllNumbers(const Json& j) {
  // An empty array passes, because no element fails the test.
  return std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}

size_t Size(const Json& j) { return j.size(); }
// There is no bounds check here; index must be below Size(j).
const Json& At(const Json& j, size_t index) { return j[index]; }

const Json* Find(const Json& j, const char* name) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(name);
  // The pointer refers into j, so it is valid only while j lives and that member is not removed.
  return it == j.end() ? nullptr : &*it;
}

std::vector<std::pair<std::string, const Json*>> Members(const Json& j) {
  std::vector<std::pair<std::string, const Json*>> members;
  // Keys are copied, but the value pointers refer into j and must not outlast it.
  for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), &it.value());
  return members;
}

bool GetBool(const Json& j) { return j.get<bool>(); }
int64_t GetInteger(const Json& j) { return j.get<int64_t>(); }
uint64_t GetUnsigned(const Json& j) { return j.get<uint64_t>(); }
double GetNumber(const Json& j) { return j.get<double>(); }
float GetFloat(const Json& j) { return j.get<float>(); }
std::string GetString(const Json& j) { return j.get<std::string>(); }

void SetNull(Json& out) { out = nullptr; }
void SetBool(Json& out, bool value) { out = value; }
void SetInteger(Json& out, int64_t value) { out = value; }
void SetUnsigned(Json& out, uint64_t value) { out = value; }
void SetNumber(Json& out, double value) { out = value; }

void SetNumbers(Json& out, const double* values, size_t count) {
  // Starting from an array makes a count of 0 produce [] instead of null.
  out = Json::array();
  for (size_t i = 0; i < count; ++i) out.push_back(values[i]);
}

void SetString(Json& out, const std::string& value) { out = value; }
void SetArray(Json& out) { out = Json::array(); }
void SetObject(Json& out) { out = Json::object(); }

Json& Append(Json& array) {
  // Adds a null placeholder for the caller to fill through the returned reference. Finish with it
  // before the next Append, which may reallocate the array and leave the reference dangling.
  array.push_back(nullptr);
  return array.back();
}

// A missing name is inserted as null, and an existing one is returned for overwriting.
Json& Member(Json& object, const std::string& name) { return object[name]; }

}  // namespace engine::json_access

namespace engine::detail {

namespace {

Json WriteCalls(const std::vector<PersistentCall>& calls) {
  Json array = Json::array();
  for (const auto& call : calls) {
    Json c = Json::object();
    c["target"] = call.target;
    c["type"] = call.type;
    c["method"] = call.method;
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          // A call without an argument gets no "argument" member at all, rather than a null one.
          if constexpr (!std::is_same_v<A, std::monostate>) c["argument"] = a;
        },
        call.argument);
    array.push_back(std::move(c));
  }
  return array;
}

}  // namespace

void WriteEvent(const std::vector<PersistentCall>& calls, Json& out) {
  // The calls sit two levels deep, while ReadCalls expects the inner "m_Calls" array and not this
  // whole object.
  out = Json{{"m_PersistentCalls", Json{{"m_Calls", WriteCalls(calls)}}}};
}

void WriteReference(SerializationContext& context, const Object* object, Json& out) {
  out = context.WriteReference(object);
}

bool ReadCalls(const Json& j, std::vector<PersistentCall>& calls, std::string& error) {
  if (!j.is_array()) {
    error = "expected an array of calls";
    return false;
  }
  // Calls are collected here and handed over only at the end, so an error leaves the caller's list
  // unchanged.
  std::vector<PersistentCall> fresh;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string()) {
      error = "call " + std::to_string(i) + " needs a \"method\"";
      return false;
    }
    PersistentCall call;
    // A null target or type is accepted like a missing one, since StringMember returns its
    // fallback for both.
    for (const char* key : {"target", "type"})
      if (auto member = c.find(key); member != c.end() && !member->is_string() && !member->is_null()) {
        error = "call " + std::to_string(i) + "/" + key + ": expected a string";
        return false;
      }
    call.target = StringMember(c, "target");
    call.type = StringMember(c, "type");
    call.method = c["method"].get<std::string>();
    if (auto a = c.find("argument"); a != c.end()) {
      // The integer test must precede ToFloat, which accepts any number in float range: 3 is
      // stored as an int, 3.0 as a float.
      if (a->is_boolean()) call.argument = a->get<bool>();
      else if (a->is_number_integer()) call.argument = int(a->get<int64_t>());
      else if (float f = 0; ToFloat(*a, f)) call.argument = f;
      else if (a->is_string()) call.argument = a->get<std::string>();
    }
    fresh.push_back(std::move(call));
  }
  calls = std::move(fresh);
  return true;
}

}  // namespace engine::detail
