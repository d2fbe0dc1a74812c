#pragma once
#include <map>
#include <string>
#include <vector>

namespace native_sdk {

// Per-level figures over the playtest records of one or more players (see PlaytestLog).
struct LevelFigures {
  int level = 0;          // 1-based, as the integration events report it
  int players = 0;        // players who started the level at least once (the funnel)
  int starts = 0;
  int wins = 0;
  int fails = 0;
  int adsShown = 0;       // advertisements shown while this level was the one being played
  std::vector<int> retriesBeforeFirstWin;  // per player who won it: fails before the first win
  std::vector<double> winSeconds;          // time of every win, seconds from its level start

  // Median of winSeconds (0 when there is none).
  double MedianWinSeconds() const;
  // Mean of retriesBeforeFirstWin (0 when no player won).
  double MeanRetriesBeforeFirstWin() const;
};

struct PlaytestSummary {
  int players = 0;
  int sessions = 0;
  int records = 0;
  int adsShown = 0;
  std::vector<std::string> problems;  // unreadable folders and malformed lines (with file and line)
  std::map<int, LevelFigures> levels;
};

// Reads the players' record files (one file per player; a missing file counts as a player with no
// records, a malformed line is skipped and named in `problems`) and sums them up. The time of a win is
// the record time between the level start and its finish in the same session, else the finish's own
// "time" parameter (whole seconds).
PlaytestSummary SummarizePlaytests(const std::vector<std::string>& files);

}  // namespace native_sdk
