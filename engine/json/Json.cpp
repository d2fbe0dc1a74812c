#include "engine/json/Json.h"

namespace engine::detail {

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
          if constexpr (!std::is_same_v<A, std::monostate>) c["argument"] = a;
        },
        call.argument);
    array.push_back(std::move(c));
  }
  return array;
}

bool ReadCalls(const Json& j, std::vector<PersistentCall>& calls, std::string& error) {
  if (!j.is_array()) {
    error = "expected an array of calls";
    return false;
  }
  std::vector<PersistentCall> fresh;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string()) {
      error = "call " + std::to_string(i) + " needs a \"method\"";
      return false;
    }
    PersistentCall call;
    call.target = c.value("target", std::string());
    call.type = c.value("type", std::string());
    call.method = c["method"].get<std::string>();
    if (auto a = c.find("argument"); a != c.end()) {
      if (a->is_boolean()) call.argument = a->get<bool>();
      else if (a->is_number_integer()) call.argument = int(a->get<int64_t>());
      else if (a->is_number()) call.argument = a->get<float>();
      else if (a->is_string()) call.argument = a->get<std::string>();
    }
    fresh.push_back(std::move(call));
  }
  calls = std::move(fresh);
  return true;
}

}  // namespace engine::detail
