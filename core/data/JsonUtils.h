#pragma once
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace ru::tovrik::core::Utils {

// Small helpers over the engine's JSON utility.
class JsonUtils {
 public:
  // Reads a bare JSON array ("[1,2,3]") of T; an unreadable text gives an empty list (and the error in
  // `error` when given).
  template <class T>
  static std::vector<T> GetArray(const std::string& json, std::string* error = nullptr) {
    Wrapper<T> wrapper;
    engine::JsonResult result = engine::FromJsonOverwrite("{ \"Array\": " + json + "}", wrapper);
    if (!result) {
      if (error) *error = result.error;
      return {};
    }
    return std::move(wrapper.Array);
  }

  // Re-indents a compact JSON text for reading: a line break after "{", "[" and ",", one before "}" and
  // "]", four spaces per level, " : " between member and value; quoted stretches are kept as they are.
  static std::string FormatJson(const std::string& input);

 private:
  template <class T>
  struct Wrapper {
    std::vector<T> Array;
    template <class V>
    void Visit(V& v) {
      v("Array", Array);
    }
  };
};

}  // namespace ru::tovrik::core::Utils
