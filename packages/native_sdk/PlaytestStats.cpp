/*
 * Turns playtest record files into totals and per-level figures. SummarizePlaytests reads a file
 * line by line, keeps working state per player and per session, and adds to the shared summary as
 * it goes. Lines must be in the order they were written, since wins are timed and advertisements
 * assigned from the level starts seen before them.
 */
#include "packages/native_sdk/PlaytestStats.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

namespace native_sdk {

double LevelFigures::MedianWinSeconds() const {
  if (winSeconds.empty()) return 0.0;
  std::vector<double> sorted = winSeconds;
  std::sort(sorted.begin(), sorted.end());
  size_t n = sorted.size();
  // With 4, 6, 10 the median is the element at index 1, so 6; with 4, 6, 10, 20 it is (6 + 10) / 2
  // = 8.
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

double LevelFigures::MeanRetriesBeforeFirstWin() const {
  if (retriesBeforeFirstWin.empty()) return 0.0;
  return double(std::accumulate(retriesBeforeFirstWin.begin(), retriesBeforeFirstWin.end(), 0)) /
         double(retriesBeforeFirstWin.size());
}

namespace {

// Returns the first of the two keys that holds an integer. 0 means no level was found, and the
// caller then skips the event.
int LevelOf(const nlohmann::json& params) {
  for (const char* key : {"level", "level_number"}) {
    auto it = params.find(key);
    if (it != params.end() && it->is_number_integer()) return it->get<int>();
  }
  return 0;
}

}  // namespace

PlaytestSummary SummarizePlaytests(const std::vector<std::string>& files) {
  PlaytestSummary summary;
  for (const auto& file : files) {
    ++summary.players;
    std::ifstream in(file);
    if (!in) {
      summary.problems.push_back(file + ": no playtest records");
      continue;
    }
    // This state is rebuilt per file, so one player's fails and first wins do not affect
    // another's.
    std::set<int> reached;
    std::map<int, int> failsBeforeWin;  // per level, until the first win
    std::set<int> wonOnce;
    std::set<std::string> sessions;
    std::map<std::string, std::pair<int, double>> started;  // session -> (level, time of its start)
    std::map<std::string, int> current;                     // session -> level being played
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      // With exceptions off, a malformed line yields a discarded value, which is not an object and
      // so is reported below.
      nlohmann::json r = nlohmann::json::parse(line, nullptr, false);
      if (!r.is_object() || !r.contains("kind") || !r["kind"].is_string()) {
        summary.problems.push_back(file + ":" + std::to_string(number) + ": not a playtest record");
        continue;
      }
      ++summary.records;
      std::string session = r.value("session", std::string());
      sessions.insert(session);
      double t = r.contains("t") && r["t"].is_number() ? r["t"].get<double>() : 0.0;
      std::string kind = r["kind"].get<std::string>();
      if (kind == "ad") {
        if (r.value("result", std::string()) != "shown") continue;
        ++summary.adsShown;
        // A session without a level start yet gives 0 here and counts in the total alone. A finish
        // does not clear the current level, so an advertisement shown between levels goes to the
        // level started last.
        if (int level = current[session]; level > 0) ++summary.levels[level].adsShown;
        continue;
      }
      if (kind != "event") continue;
      std::string name = r.value("name", std::string());
      nlohmann::json params = r.contains("params") && r["params"].is_object() ? r["params"] : nlohmann::json::object();
      int level = LevelOf(params);
      if (level <= 0) continue;
      LevelFigures& figures = summary.levels[level];
      figures.level = level;
      if (name == "level_start") {
        ++figures.starts;
        reached.insert(level);
        started[session] = {level, t};
        current[session] = level;
      } else if (name == "level_finish") {
        std::string result = params.value("result", std::string());
        if (result == "win") {
          ++figures.wins;
          auto it = started.find(session);
          // A start at t = 10 and a win at t = 52.5 give 42.5 s. If the last start was for another
          // level, the event's own "time" is used.
          if (it != started.end() && it->second.first == level) {
            figures.winSeconds.push_back(t - it->second.second);
          } else if (params.contains("time") && params["time"].is_number()) {
            figures.winSeconds.push_back(params["time"].get<double>());
          }
          // The insert succeeds just once per level and player: two fails and then a win store 2,
          // and later wins add nothing.
          if (wonOnce.insert(level).second) figures.retriesBeforeFirstWin.push_back(failsBeforeWin[level]);
        } else if (result == "loose" || result == "lose") {
          ++figures.fails;
          if (!wonOnce.count(level)) ++failsBeforeWin[level];
        }
        // Dropping the start keeps a repeated finish from being timed against it.
        started.erase(session);
      }
    }
    summary.sessions += int(sessions.size());
    for (int level : reached) ++summary.levels[level].players;
  }
  return summary;
}

}  // namespace native_sdk
