/*
 * Turns tap scripts between their JSON text and TapScript values, for scripts given as text, as
 * files or as stored level solutions. The loading calls form a chain: LoadSolution finds a file
 * through the current engine, LoadFile reads it, and Parse does all the checking. A failure at any
 * stage comes back as an empty optional with the reason in error, which is left untouched on
 * success. ToJson goes the other way and writes text that Parse can read again.
 */
#include "game/tools/TapScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"

namespace ru::tovrik::game::tools {

std::optional<TapScript> TapScript::Parse(const std::string& text, std::string& error) {
  // The last argument switches exceptions off, so malformed text gives a discarded value to test
  // for instead of a throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the tap script is not valid JSON";
    return std::nullopt;
  }
  // A bare list of taps is accepted as a script with only taps (handy on the command line).
  if (j.is_array()) j = nlohmann::json{{"taps", j}};
  if (!j.is_object()) {
    error = "the tap script must be an object or a list of taps";
    return std::nullopt;
  }
  TapScript script;
  if (auto it = j.find("level"); it != j.end()) {
    if (!it->is_string()) {
      error = "\"level\" must be a string";
      return std::nullopt;
    }
    script.level = it->get<std::string>();
  }
  if (auto it = j.find("timeLimit"); it != j.end()) {
    // is_number() has to come first: get<double>() throws on a string, and the short circuit keeps
    // it from being reached.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0) {
      error = "\"timeLimit\" must be a positive number of seconds";
      return std::nullopt;
    }
    script.timeLimit = it->get<double>();
  }
  // A script without "taps" is accepted and simply has an empty tap list.
  auto taps = j.find("taps");
  if (taps != j.end()) {
    if (!taps->is_array()) {
      error = "\"taps\" must be a list";
      return std::nullopt;
    }
    for (size_t i = 0; i < taps->size(); ++i) {
      const auto& t = (*taps)[i];
      // The number is the 0-based position in the list as written, before sorting, so "tap 0" is
      // the first entry in the text.
      std::string where = "tap " + std::to_string(i) + ": ";
      if (!t.is_object()) {
        error = where + "must be an object";
        return std::nullopt;
      }
      auto time = t.find("time");
      if (time == t.end() || !time->is_number() || !std::isfinite(time->get<double>()) || time->get<double>() < 0) {
        error = where + "\"time\" must be a number of seconds, 0 or more";
        return std::nullopt;
      }
      auto button = t.find("button");
      if (button == t.end() || !button->is_string() || button->get<std::string>().empty()) {
        error = where + "\"button\" must name a level button";
        return std::nullopt;
      }
      script.taps.push_back({time->get<double>(), button->get<std::string>()});
    }
  }
  // Taps at 2.0, 1.0 and 2.0 seconds come out as the second, first and third entries: the sort is
  // stable, so equal times keep their written order.
  std::stable_sort(script.taps.begin(), script.taps.end(),
                   [](const LevelTap& a, const LevelTap& b) { return a.time < b.time; });
  return script;
}

std::optional<TapScript> TapScript::LoadFile(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto script = Parse(text.str(), error);
  // Parse knows nothing of files, so the name is put in front of its reason here.
  if (!script) error = file + ": " + error;
  return script;
}

std::optional<TapScript> TapScript::LoadSolution(const std::string& levelIdent, std::string& error) {
  auto* engine = engine::Engine::TryCurrent();
  if (!engine) {
    error = "no engine";
    return std::nullopt;
  }
  // An empty path is taken to mean that the level has no solution.
  std::string file = engine->resources().FileFor("Levels/Solutions/" + levelIdent);
  if (file.empty()) {
    error = "level " + levelIdent + " has no stored solution";
    return std::nullopt;
  }
  return LoadFile(file, error);
}

std::string TapScript::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // An empty level and an unset time limit are left out, which Parse reads back as the same
  // defaults; "taps" is written even when empty.
  if (!level.empty()) j["level"] = level;
  if (timeLimit) j["timeLimit"] = *timeLimit;
  j["taps"] = nlohmann::ordered_json::array();
  for (const auto& tap : taps) j["taps"].push_back({{"time", tap.time}, {"button", tap.button}});
  return j.dump();
}

}  // namespace ru::tovrik::game::tools
