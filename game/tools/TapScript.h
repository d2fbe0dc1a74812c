#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ru::tovrik::game::tools {

// One scripted tap: game seconds from the level start and the level button to tap (a node name, or a
// dotted path of names, inside the level instance).
struct LevelTap {
  double time = 0.0;
  std::string button;
};

// The taps that play a level, in time order. Stored form:
//   { "level": "Level03", "timeLimit": 20, "taps": [ { "time": 1.5, "button": "Button" }, ... ] }
// "level" and "timeLimit" are optional; taps are sorted by time when read (equal times keep their order).
struct TapScript {
  std::string level;
  std::optional<double> timeLimit;
  std::vector<LevelTap> taps;

  // Parses the stored form; none (with the reason in error) for malformed text, a negative or non-finite
  // time, or a tap without a button.
  static std::optional<TapScript> Parse(const std::string& text, std::string& error);
  // Reads a file in the stored form; none (with the reason) when it is unreadable or malformed.
  static std::optional<TapScript> LoadFile(const std::string& file, std::string& error);
  // The stored solution of a level: resource "Levels/Solutions/<ident>" of the current engine. None
  // (with the reason) when there is none or it is malformed.
  static std::optional<TapScript> LoadSolution(const std::string& levelIdent, std::string& error);
  // The stored form.
  std::string ToJson() const;
};

}  // namespace ru::tovrik::game::tools
