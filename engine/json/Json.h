#pragma once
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
#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;
class Asset;
class Node;
class Component;

using Json = nlohmann::ordered_json;

// Reflection: a record lists its fields in declaration order (base class first) as
//   template <class V> void Visit(V& v) { Base::Visit(v); v("Speed", Speed); v("_items", _items); }
// The same list serves the stored form of records, templates and cloning.

glm::quat EulerToQuat(const glm::vec3& degrees);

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
    _out[name] = Write(value);
  }

  template <class T>
  Json Write(const T& value);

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
    if (!_in.is_object()) return;
    auto it = _in.find(name);
    if (it == _in.end()) return;
    Read(*it, value, _path + "/" + name);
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

Json WriteCalls(const std::vector<PersistentCall>& calls);
bool ReadCalls(const Json& j, std::vector<PersistentCall>& calls, std::string& error);
}  // namespace detail

template <class T>
Json JsonWriter::Write(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<D>) {
    return Json(static_cast<std::underlying_type_t<D>>(value));
  } else if constexpr (std::is_integral_v<D>) {
    return Json(value);
  } else if constexpr (std::is_same_v<D, float>) {
    return Json(detail::ShortestFloat(value));
  } else if constexpr (std::is_floating_point_v<D>) {
    return Json(double(value));
  } else if constexpr (std::is_same_v<D, std::string>) {
    return Json(value);
  } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
    return Json(value ? *value : std::string());
  } else if constexpr (detail::IsOptional<D>::value) {
    return value ? Write(*value) : Json(nullptr);
  } else if constexpr (std::is_same_v<D, glm::vec2>) {
    return Json::array({detail::ShortestFloat(value.x), detail::ShortestFloat(value.y)});
  } else if constexpr (std::is_same_v<D, glm::vec3>) {
    return Json::array({detail::ShortestFloat(value.x), detail::ShortestFloat(value.y), detail::ShortestFloat(value.z)});
  } else if constexpr (std::is_same_v<D, glm::vec4>) {
    return Json::array({detail::ShortestFloat(value.x), detail::ShortestFloat(value.y),
                        detail::ShortestFloat(value.z), detail::ShortestFloat(value.w)});
  } else if constexpr (std::is_same_v<D, glm::quat>) {
    return Json::array({detail::ShortestFloat(value.x), detail::ShortestFloat(value.y),
                        detail::ShortestFloat(value.z), detail::ShortestFloat(value.w)});
  } else if constexpr (detail::IsEvent<D>::value) {
    Json calls = detail::WriteCalls(value.persistentCalls);
    return Json{{"m_PersistentCalls", Json{{"m_Calls", calls}}}};
  } else if constexpr (detail::IsVector<D>::value) {
    Json array = Json::array();
    for (const auto& element : value) array.push_back(Write(element));
    return array;
  } else if constexpr (detail::IsStringMap<D>::value) {
    Json object = Json::object();
    for (const auto& [key, element] : value) object[key] = Write(element);
    return object;
  } else if constexpr (detail::IsRef<D>::value) {
    if (!_context || !value) return Json(nullptr);
    return _context->WriteReference(value.Get());
  } else if constexpr (detail::IsSharedPtr<D>::value) {
    using E = typename D::element_type;
    if (!value) return Json(nullptr);
    if constexpr (std::is_base_of_v<Asset, E>) {
      if (!value->path.empty()) return Json(value->path);
    }
    if constexpr (detail::HasVisit<E>) {
      Json object = Json::object();
      JsonWriter nested(object, _context);
      const_cast<E&>(*value).Visit(nested);
      return object;
    } else {
      return Json(nullptr);
    }
  } else if constexpr (detail::HasVisit<D>) {
    Json object = Json::object();
    JsonWriter nested(object, _context);
    const_cast<D&>(value).Visit(nested);
    return object;
  } else {
    static_assert(sizeof(D) == 0, "JsonWriter: field type has no stored form");
  }
}

template <class T>
void JsonReader::Read(const Json& j, T& value, const std::string& path) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    if (j.is_boolean()) value = j.get<bool>();
    else if (j.is_number_integer()) value = j.get<int64_t>() != 0;
    else Error(path, "expected a boolean");
  } else if constexpr (std::is_enum_v<D>) {
    if (j.is_number_integer()) value = static_cast<D>(j.get<int64_t>());
    else Error(path, "expected an integer (enumeration)");
  } else if constexpr (std::is_integral_v<D>) {
    // Out-of-range values are errors rather than silently wrapped or truncated numbers.
    if (j.is_number_unsigned()) {
      uint64_t v = j.get<uint64_t>();
      if (std::in_range<D>(v)) value = static_cast<D>(v);
      else Error(path, "integer " + std::to_string(v) + " is out of range");
    } else if (j.is_number_integer()) {
      int64_t v = j.get<int64_t>();
      if (std::in_range<D>(v)) value = static_cast<D>(v);
      else Error(path, std::is_unsigned_v<D> && v < 0 ? std::string("expected a non-negative integer")
                                                      : "integer " + std::to_string(v) + " is out of range");
    } else if (j.is_number_float()) {
      double v = j.get<double>();
      if (std::isfinite(v) && v >= double(std::numeric_limits<D>::min()) &&
          v < std::ldexp(1.0, std::numeric_limits<D>::digits))
        value = static_cast<D>(v);
      else Error(path, "number is out of the integer range");
    } else {
      Error(path, "expected an integer");
    }
  } else if constexpr (std::is_floating_point_v<D>) {
    if (j.is_number()) value = static_cast<D>(j.get<double>());
    else Error(path, "expected a number");
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (j.is_string()) value = j.get<std::string>();
    else if (j.is_null()) value.clear();
    else Error(path, "expected a string");
  } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
    if (j.is_string()) value = j.get<std::string>();
    else if (j.is_null()) value.reset();
    else Error(path, "expected a string");
  } else if constexpr (detail::IsOptional<D>::value) {
    if (j.is_null()) {
      value.reset();
    } else {
      typename D::value_type v{};
      Read(j, v, path);
      value = std::move(v);
    }
  } else if constexpr (std::is_same_v<D, glm::vec2> || std::is_same_v<D, glm::vec3> ||
                       std::is_same_v<D, glm::vec4>) {
    constexpr int n = D::length();
    if (j.is_array() && int(j.size()) == n && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
      for (int i = 0; i < n; ++i) value[i] = j[i].get<float>();
    } else if (j.is_object()) {
      const char* keys[] = {"x", "y", "z", "w"};
      for (int i = 0; i < n; ++i)
        if (j.contains(keys[i]) && j[keys[i]].is_number()) value[i] = j[keys[i]].get<float>();
    } else {
      Error(path, "expected an array of " + std::to_string(n) + " numbers");
    }
  } else if constexpr (std::is_same_v<D, glm::quat>) {
    if (j.is_array() && j.size() == 4) {
      value = glm::quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    } else if (j.is_array() && j.size() == 3) {
      value = EulerToQuat(glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
    } else {
      Error(path, "expected a rotation: [x,y,z] degrees or [x,y,z,w]");
    }
  } else if constexpr (detail::IsEvent<D>::value) {
    // Code-added handlers are never stored; authored calls are read when present.
    // Templates may also give the call list directly as an array.
    const Json* calls = nullptr;
    if (j.is_array()) {
      calls = &j;
    } else if (j.is_object()) {
      auto pc = j.find("m_PersistentCalls");
      if (pc == j.end() || !pc->is_object()) return;
      auto found = pc->find("m_Calls");
      if (found == pc->end()) return;
      calls = &*found;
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
    if (!j.is_array()) {
      Error(path, "expected an array");
      return;
    }
    D fresh;
    fresh.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) Read(j[i], fresh[i], path + "/" + std::to_string(i));
    value = std::move(fresh);
  } else if constexpr (detail::IsStringMap<D>::value) {
    if (!j.is_object()) {
      Error(path, "expected an object");
      return;
    }
    D fresh;
    for (auto it = j.begin(); it != j.end(); ++it) Read(it.value(), fresh[it.key()], path + "/" + it.key());
    value = std::move(fresh);
  } else if constexpr (detail::IsRef<D>::value) {
    if (j.is_null()) {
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
    if (j.is_null()) {
      value.reset();
    } else if (j.is_string()) {
      if constexpr (std::is_base_of_v<Asset, E>) {
        if (!_context) return;
        auto asset = _context->LoadAsset(j.get<std::string>());
        auto typed = std::dynamic_pointer_cast<E>(asset);
        if (!typed) Error(path, "no asset of the expected type at \"" + j.get<std::string>() + "\"");
        value = typed;
      } else {
        Error(path, "expected an object");
      }
    } else if (j.is_object()) {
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
    if (!j.is_object()) {
      Error(path, "expected an object");
      return;
    }
    JsonReader nested(j, _errors, _context, path);
    value.Visit(nested);
  } else {
    static_assert(sizeof(D) == 0, "JsonReader: field type has no stored form");
  }
}

// The JSON utility for records: compact text in the stored form.
template <class T>
std::string ToJson(const T& record) {
  Json out = Json::object();
  JsonWriter writer(out);
  const_cast<T&>(record).Visit(writer);
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Result of reading a text into a record: ok, or the error (parse error or field type errors).
struct JsonResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Fills record in place from text. A text that does not parse leaves the record untouched and returns the
// error; field type errors leave those fields untouched and are returned together.
template <class T>
JsonResult FromJsonOverwrite(const std::string& text, T& record) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return {false, "the text is not valid JSON"};
  if (!parsed.is_object()) return {false, "the text is not a JSON object"};
  std::vector<std::string> errors;
  JsonReader reader(parsed, errors);
  record.Visit(reader);
  if (errors.empty()) return {};
  std::string joined;
  for (auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
  return {false, joined};
}

}  // namespace engine
