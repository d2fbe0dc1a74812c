#pragma once
// Reflection over Visit lists: the reader and writer of the stored form. Needs only the forward-declared
// JSON type; engine/json/Json.h adds the full type and the text functions (ToJson, FromJsonOverwrite).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/json/EnumRange.h"
#include "engine/json/JsonFwd.h"

namespace engine {

class Object;
class Asset;
class Node;
class Component;

// Out-of-line access to JSON values, so that the reader and writer templates (instantiated in every file
// that registers a component) compile against the forward-declared type.
namespace json_access {
bool IsNull(const Json& j);
bool IsBoolean(const Json& j);
bool IsNumber(const Json& j);
bool IsInteger(const Json& j);   // signed or unsigned integer
bool IsUnsigned(const Json& j);
bool IsFloat(const Json& j);
bool IsString(const Json& j);
bool IsArray(const Json& j);
bool IsObject(const Json& j);
// Every element of an array is a number.
bool AllNumbers(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t index);
// The member of an object, or null when it is absent (or j is no object).
const Json* Find(const Json& j, const char* name);
std::vector<std::pair<std::string, const Json*>> Members(const Json& j);
// Conversions throw like nlohmann's get<T>() when the value has another type.
bool GetBool(const Json& j);
int64_t GetInteger(const Json& j);
uint64_t GetUnsigned(const Json& j);
double GetNumber(const Json& j);
float GetFloat(const Json& j);
std::string GetString(const Json& j);

void SetNull(Json& out);
void SetBool(Json& out, bool value);
void SetInteger(Json& out, int64_t value);
void SetUnsigned(Json& out, uint64_t value);
void SetNumber(Json& out, double value);
void SetNumbers(Json& out, const double* values, size_t count);  // an array of numbers
void SetString(Json& out, const std::string& value);
void SetArray(Json& out);   // an empty array
void SetObject(Json& out);  // an empty object
Json& Append(Json& array);  // a new null element at the end
Json& Member(Json& object, const std::string& name);  // the member, created as null when absent
}  // namespace json_access

// Result of reading a text into a record: ok, or the error (parse error or field type errors).
struct JsonResult {
  bool ok = true;
  std::string error;
  // The text parsed and every field without an error was read; only the fields named in error kept their
  // earlier values.
  bool partial = false;
  explicit operator bool() const { return ok; }
};

// Reflection: a record lists its fields in declaration order (base class first) as
//   template <class V> void Visit(V& v) { Base::Visit(v); v("Speed", Speed); v("_items", _items); }
// The same list serves the stored form of records, templates and cloning.

glm::quat EulerToQuat(const glm::vec3& degrees);

// Reads of outside JSON that never throw on a member of the wrong type.
// A number that fits a float (finite and within the float range); false otherwise.
bool ToFloat(const Json& j, float& out);
// Member `key` of `j` when it is a string; `fallback` when `j` is no object or the member is absent or of
// another type (callers that must report a wrong type check it first).
std::string StringMember(const Json& j, const char* key, const std::string& fallback = "");

// A field whose stored values must lie in [min, max] (beyond what its type holds), listed in Visit as
//   v("_currentLevelIndex", _currentLevelIndex, engine::ValueRange<int32_t>{0, 1000000});
// The writer ignores the range; the reader reports a value outside it as out of range.
template <class T>
struct ValueRange {
  T min;
  T max;
};

// What templates need beyond plain values: references to objects inside the template and to assets.
// Records written with the plain utility (ToJson/FromJsonOverwrite) have no context: references are
// written as null and ignored on reading.
class SerializationContext {
 public:
  virtual ~SerializationContext() = default;
  // Writing: the stored form of a reference (a path inside the template, or an external id).
  virtual Json WriteReference(const Object* object) = 0;
  // Reading: resolves the stored form once the whole template is built; `assign` receives the object
  // (null when it cannot be found, which is logged).
  virtual void ReadReference(const Json& value, std::function<void(Object*)> assign) = 0;
  virtual std::shared_ptr<Asset> LoadAsset(const std::string& path) = 0;
  // Binds an authored call list once the template is built.
  virtual void BindCalls(std::vector<PersistentCall>& calls) = 0;
};

// Writes a value in the stored form: compact JSON members in declaration order; a null string as "";
// enums as integers; events as {"m_PersistentCalls":{"m_Calls":[...]}}.
class JsonWriter {
 public:
  explicit JsonWriter(Json& out, SerializationContext* context = nullptr) : _out(out), _context(context) {}
  template <class T>
  void operator()(const char* name, const T& value) {
    Write(value, json_access::Member(_out, name));
  }
  template <class T>
  void operator()(const char* name, const T& value, ValueRange<T>) {
    Write(value, json_access::Member(_out, name));
  }

  // Replaces out with the stored form of value.
  template <class T>
  void Write(const T& value, Json& out);

 private:
  Json& _out;
  SerializationContext* _context;
};

// Fills an existing object in place: members present overwrite, absent keep, unknown are ignored,
// nested records are filled in place, lists are replaced. Type mismatches are recorded as errors with the
// JSON path and leave the field unchanged.
class JsonReader {
 public:
  JsonReader(const Json& in, std::vector<std::string>& errors, SerializationContext* context = nullptr,
             std::string path = "")
      : _in(in), _errors(errors), _context(context), _path(std::move(path)) {}
  template <class T>
  void operator()(const char* name, T& value) {
    if (!json_access::IsObject(_in)) return;
    const Json* member = json_access::Find(_in, name);
    if (!member) return;
    Read(*member, value, _path + "/" + name);
  }
  template <class T>
  void operator()(const char* name, T& value, ValueRange<T> range) {
    if (!json_access::IsObject(_in)) return;
    const Json* member = json_access::Find(_in, name);
    if (!member) return;
    T read = value;
    size_t before = _errors.size();
    Read(*member, read, _path + "/" + name);
    if (_errors.size() != before) return;
    if (read < range.min || read > range.max)
      Error(_path + "/" + name, "value " + std::to_string(read) + " is out of range (" + std::to_string(range.min) +
                                    " to " + std::to_string(range.max) + ")");
    else value = read;
  }

  template <class T>
  void Read(const Json& j, T& value, const std::string& path);

  std::vector<std::string>& errors() { return _errors; }

 private:
  void Error(const std::string& path, const std::string& what) { _errors.push_back(path + ": " + what); }
  const Json& _in;
  std::vector<std::string>& _errors;
  SerializationContext* _context;
  std::string _path;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<Event<A...>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

template <class T>
constexpr bool HasVisit = requires(T& t, JsonWriter& w) { t.Visit(w); };

// Floats are written with the shortest text that reads back as the same float (0.1f -> 0.1).
inline double ShortestFloat(float f) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

// The stored form of an event: {"m_PersistentCalls":{"m_Calls":[...]}}.
void WriteEvent(const std::vector<PersistentCall>& calls, Json& out);
bool ReadCalls(const Json& j, std::vector<PersistentCall>& calls, std::string& error);
void WriteReference(SerializationContext& context, const Object* object, Json& out);
}  // namespace detail

template <class T>
void JsonWriter::Write(const T& value, Json& out) {
  namespace ja = json_access;
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    ja::SetBool(out, value);
  } else if constexpr (std::is_enum_v<D>) {
    using U = std::underlying_type_t<D>;
    if constexpr (std::is_signed_v<U>) ja::SetInteger(out, static_cast<U>(value));
    else ja::SetUnsigned(out, static_cast<U>(value));
  } else if constexpr (std::is_integral_v<D>) {
    if constexpr (std::is_signed_v<D>) ja::SetInteger(out, value);
    else ja::SetUnsigned(out, value);
  } else if constexpr (std::is_same_v<D, float>) {
    ja::SetNumber(out, detail::ShortestFloat(value));
  } else if constexpr (std::is_floating_point_v<D>) {
    ja::SetNumber(out, double(value));
  } else if constexpr (std::is_same_v<D, std::string>) {
    ja::SetString(out, value);
  } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
    ja::SetString(out, value ? *value : std::string());
  } else if constexpr (detail::IsOptional<D>::value) {
    if (value) Write(*value, out);
    else ja::SetNull(out);
  } else if constexpr (std::is_same_v<D, glm::vec2>) {
    const double xs[] = {detail::ShortestFloat(value.x), detail::ShortestFloat(value.y)};
    ja::SetNumbers(out, xs, 2);
  } else if constexpr (std::is_same_v<D, glm::vec3>) {
    const double xs[] = {detail::ShortestFloat(value.x), detail::ShortestFloat(value.y), detail::ShortestFloat(value.z)};
    ja::SetNumbers(out, xs, 3);
  } else if constexpr (std::is_same_v<D, glm::vec4> || std::is_same_v<D, glm::quat>) {
    const double xs[] = {detail::ShortestFloat(value.x), detail::ShortestFloat(value.y),
                         detail::ShortestFloat(value.z), detail::ShortestFloat(value.w)};
    ja::SetNumbers(out, xs, 4);
  } else if constexpr (detail::IsEvent<D>::value) {
    detail::WriteEvent(value.persistentCalls, out);
  } else if constexpr (detail::IsVector<D>::value) {
    ja::SetArray(out);
    for (const auto& element : value) Write(element, ja::Append(out));
  } else if constexpr (detail::IsStringMap<D>::value) {
    ja::SetObject(out);
    for (const auto& [key, element] : value) Write(element, ja::Member(out, key));
  } else if constexpr (detail::IsRef<D>::value) {
    if (!_context || !value) ja::SetNull(out);
    else detail::WriteReference(*_context, value.Get(), out);
  } else if constexpr (detail::IsSharedPtr<D>::value) {
    using E = typename D::element_type;
    if (!value) return ja::SetNull(out);
    if constexpr (std::is_base_of_v<Asset, E>) {
      if (!value->path.empty()) return ja::SetString(out, value->path);
    }
    if constexpr (detail::HasVisit<E>) {
      ja::SetObject(out);
      JsonWriter nested(out, _context);
      const_cast<E&>(*value).Visit(nested);
    } else {
      ja::SetNull(out);
    }
  } else if constexpr (detail::HasVisit<D>) {
    ja::SetObject(out);
    JsonWriter nested(out, _context);
    const_cast<D&>(value).Visit(nested);
  } else {
    static_assert(sizeof(D) == 0, "JsonWriter: field type has no stored form");
  }
}

template <class T>
void JsonReader::Read(const Json& j, T& value, const std::string& path) {
  namespace ja = json_access;
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    if (ja::IsBoolean(j)) value = ja::GetBool(j);
    else if (ja::IsInteger(j)) value = ja::GetInteger(j) != 0;
    else Error(path, "expected a boolean");
  } else if constexpr (std::is_enum_v<D>) {
    using U = std::underlying_type_t<D>;
    if (!ja::IsInteger(j)) {
      Error(path, "expected an integer (enumeration)");
    } else if (ja::IsUnsigned(j) && !std::in_range<int64_t>(ja::GetUnsigned(j))) {
      Error(path, "enumeration value " + std::to_string(ja::GetUnsigned(j)) + " is out of range");
    } else {
      int64_t v = ja::GetInteger(j);
      bool fits = std::in_range<U>(v);
      if constexpr (EnumRange<D>::known) fits = fits && v >= EnumRange<D>::min && v <= EnumRange<D>::max;
      if (fits) value = static_cast<D>(v);
      else Error(path, "enumeration value " + std::to_string(v) + " is out of range");
    }
  } else if constexpr (std::is_integral_v<D>) {
    // Out-of-range values are errors rather than silently wrapped or truncated numbers.
    if (ja::IsUnsigned(j)) {
      uint64_t v = ja::GetUnsigned(j);
      if (std::in_range<D>(v)) value = static_cast<D>(v);
      else Error(path, "integer " + std::to_string(v) + " is out of range");
    } else if (ja::IsInteger(j)) {
      int64_t v = ja::GetInteger(j);
      if (std::in_range<D>(v)) value = static_cast<D>(v);
      else Error(path, std::is_unsigned_v<D> && v < 0 ? std::string("expected a non-negative integer")
                                                      : "integer " + std::to_string(v) + " is out of range");
    } else if (ja::IsFloat(j)) {
      double v = ja::GetNumber(j);
      if (std::isfinite(v) && v >= double(std::numeric_limits<D>::min()) &&
          v < std::ldexp(1.0, std::numeric_limits<D>::digits))
        value = static_cast<D>(v);
      else Error(path, "number is out of the integer range");
    } else {
      Error(path, "expected an integer");
    }
  } else if constexpr (std::is_floating_point_v<D>) {
    if (!ja::IsNumber(j)) {
      Error(path, "expected a number");
    } else {
      double v = ja::GetNumber(j);
      if (std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<D>::max())) value = static_cast<D>(v);
      else Error(path, "number " + std::to_string(v) + " is out of range");
    }
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (ja::IsString(j)) value = ja::GetString(j);
    else if (ja::IsNull(j)) value.clear();
    else Error(path, "expected a string");
  } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
    if (ja::IsString(j)) value = ja::GetString(j);
    else if (ja::IsNull(j)) value.reset();
    else Error(path, "expected a string");
  } else if constexpr (detail::IsOptional<D>::value) {
    if (ja::IsNull(j)) {
      value.reset();
    } else {
      typename D::value_type v{};
      Read(j, v, path);
      value = std::move(v);
    }
  } else if constexpr (std::is_same_v<D, glm::vec2> || std::is_same_v<D, glm::vec3> ||
                       std::is_same_v<D, glm::vec4>) {
    constexpr int n = D::length();
    float f[4] = {};
    if (ja::IsArray(j) && int(ja::Size(j)) == n) {
      bool numbers = true;
      for (int i = 0; i < n; ++i) numbers = numbers && ToFloat(ja::At(j, i), f[i]);
      if (numbers) {
        for (int i = 0; i < n; ++i) value[i] = f[i];
      } else {
        Error(path, "expected an array of " + std::to_string(n) + " numbers");
      }
    } else if (ja::IsObject(j)) {
      const char* keys[] = {"x", "y", "z", "w"};
      for (int i = 0; i < n; ++i) {
        const Json* e = ja::Find(j, keys[i]);
        if (!e) continue;
        if (ToFloat(*e, f[i])) value[i] = f[i];
        else Error(path + "/" + keys[i], "expected a number");
      }
    } else {
      Error(path, "expected an array of " + std::to_string(n) + " numbers");
    }
  } else if constexpr (std::is_same_v<D, glm::quat>) {
    float f[4] = {};
    size_t count = ja::IsArray(j) ? ja::Size(j) : 0;
    bool numbers = count == 3 || count == 4;
    for (size_t i = 0; numbers && i < count; ++i) numbers = ToFloat(ja::At(j, i), f[i]);
    if (numbers && count == 4) value = glm::quat(f[3], f[0], f[1], f[2]);
    else if (numbers) value = EulerToQuat(glm::vec3(f[0], f[1], f[2]));
    else Error(path, "expected a rotation: [x,y,z] degrees or [x,y,z,w]");
  } else if constexpr (detail::IsEvent<D>::value) {
    // Code-added handlers are never stored; authored calls are read when present.
    // Templates may also give the call list directly as an array.
    const Json* calls = nullptr;
    if (ja::IsArray(j)) {
      calls = &j;
    } else if (ja::IsObject(j)) {
      const Json* pc = ja::Find(j, "m_PersistentCalls");
      if (!pc || !ja::IsObject(*pc)) return;
      calls = ja::Find(*pc, "m_Calls");
      if (!calls) return;
    } else {
      return;
    }
    std::string error;
    if (!detail::ReadCalls(*calls, value.persistentCalls, error)) {
      Error(path + "/m_PersistentCalls/m_Calls", error);
      return;
    }
    if (_context && !value.persistentCalls.empty()) _context->BindCalls(value.persistentCalls);
  } else if constexpr (detail::IsVector<D>::value) {
    if (!ja::IsArray(j)) {
      Error(path, "expected an array");
      return;
    }
    // Elements are read in place: references inside them are resolved later through their address.
    D fresh;
    fresh.resize(ja::Size(j));
    std::vector<bool> bad(fresh.size(), false);
    for (size_t i = 0; i < fresh.size(); ++i) {
      size_t before = _errors.size();
      Read(ja::At(j, i), fresh[i], path + "/" + std::to_string(i));
      bad[i] = _errors.size() != before;
    }
    // A record read without a context (no deferred references) leaves out an element that read with
    // errors rather than keep it half-read (an item of the wrong kind); a template fails as a whole.
    if (!_context && std::find(bad.begin(), bad.end(), true) != bad.end()) {
      D kept;
      for (size_t i = 0; i < fresh.size(); ++i)
        if (!bad[i]) kept.push_back(std::move(fresh[i]));
      fresh = std::move(kept);
    }
    value = std::move(fresh);
  } else if constexpr (detail::IsStringMap<D>::value) {
    if (!ja::IsObject(j)) {
      Error(path, "expected an object");
      return;
    }
    D fresh;
    for (const auto& [key, element] : ja::Members(j)) Read(*element, fresh[key], path + "/" + key);
    value = std::move(fresh);
  } else if constexpr (detail::IsRef<D>::value) {
    if (ja::IsNull(j)) {
      value = nullptr;
      return;
    }
    if (!_context) return;
    using E = std::remove_pointer_t<decltype(value.Get())>;
    D* target = &value;
    _context->ReadReference(j, [target](Object* object) {
      E* typed = dynamic_cast<E*>(object);
      if constexpr (std::is_base_of_v<Component, E>) {
        if (!typed)
          if (auto* node = dynamic_cast<Node*>(object)) typed = node->GetComponent<E>();
      }
      *target = typed;
    });
  } else if constexpr (detail::IsSharedPtr<D>::value) {
    using E = typename D::element_type;
    if (ja::IsNull(j)) {
      value.reset();
    } else if (ja::IsString(j)) {
      if constexpr (std::is_base_of_v<Asset, E>) {
        if (!_context) return;
        auto asset = _context->LoadAsset(ja::GetString(j));
        auto typed = std::dynamic_pointer_cast<E>(asset);
        if (!typed) Error(path, "no asset of the expected type at \"" + ja::GetString(j) + "\"");
        value = typed;
      } else {
        Error(path, "expected an object");
      }
    } else if (ja::IsObject(j)) {
      if constexpr (detail::HasVisit<E> && std::is_default_constructible_v<E>) {
        if (!value) value = std::make_shared<E>();
        JsonReader nested(j, _errors, _context, path);
        value->Visit(nested);
      } else {
        Error(path, "expected an asset path");
      }
    } else {
      Error(path, "expected an asset path or object");
    }
  } else if constexpr (detail::HasVisit<D>) {
    if (!ja::IsObject(j)) {
      Error(path, "expected an object");
      return;
    }
    JsonReader nested(j, _errors, _context, path);
    value.Visit(nested);
  } else {
    static_assert(sizeof(D) == 0, "JsonReader: field type has no stored form");
  }
}

}  // namespace engine
