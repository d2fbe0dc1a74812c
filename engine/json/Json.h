#pragma once
// The engine's JSON utility: the full JSON type (nlohmann ordered_json) and records as text. Headers that
// only name the type include engine/json/JsonFwd.h; headers that declare Visit-based readers and writers
// include engine/json/JsonVisit.h.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/JsonVisit.h"

namespace engine {

// The JSON utility for records: compact text in the stored form.
template <class T>
std::string ToJson(const T& record) {
  Json out = Json::object();
  JsonWriter writer(out);
  const_cast<T&>(record).Visit(writer);
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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
  return {false, joined, true};
}

}  // namespace engine
