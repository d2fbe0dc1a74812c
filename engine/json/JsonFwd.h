#pragma once
// The engine's JSON type by name only: enough for headers that pass values by reference. Code that reads
// or builds values includes engine/json/Json.h.
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// A JSON value held through a pointer, so that a class can keep one as a member with the type only
// declared. It reads and assigns like the value itself (it converts to Json& where one is expected).
class JsonHolder {
 public:
  JsonHolder();
  ~JsonHolder();
  JsonHolder(const JsonHolder& other);
  JsonHolder(JsonHolder&& other) noexcept;
  JsonHolder& operator=(const JsonHolder& other);
  JsonHolder& operator=(JsonHolder&& other) noexcept;
  JsonHolder& operator=(const Json& value);
  JsonHolder& operator=(Json&& value);

  Json& get() { return *_value; }
  const Json& get() const { return *_value; }
  operator Json&() { return *_value; }
  operator const Json&() const { return *_value; }

 private:
  std::unique_ptr<Json> _value;  // never null
};

}  // namespace engine
