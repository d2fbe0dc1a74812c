#pragma once
#include <string>
#include <vector>

#include "game/tools/LevelSweep.h"

namespace app {

// "difficulty.png" and "difficulty.svg" in `folder`: the difficulty of each level, in level order, with
// the levels that have a design error marked. False with the reason when a file cannot be written.
bool DrawDifficultyChart(const std::vector<ru::tovrik::game::tools::LevelAnalysis>& levels, const std::string& folder,
                         std::string& error);

// "levelNN.png" in `folder`: one row per tap, win or lose over the tap's time (the other taps fixed), the
// stored time as a dashed rule and the winning window's width beside the row.
bool DrawLevelSweepChart(const ru::tovrik::game::tools::LevelAnalysis& level, const ru::tovrik::game::tools::SweepGrid& grid,
                         const std::string& folder, std::string& error);

}  // namespace app
