// The Order game's rules over plain values: the path of each level, the
// judgement of a tap, and what the end of a run hands on.
#pragma once

#include <vector>

#include "scenes/GameRules.h"

class OrderRules {
public:
    static constexpr int kCellCount = 16;

    // Cells of a level's path: floor(sqrt(level)) + 2, at most 16 (level >= 1).
    static int orderLengthForLevel(int level);
    // The cells touching `cell` (diagonals included), in ascending order.
    static std::vector<int> neighbourCells(int cell);
    // A level's path: the first cell draw() mod 16, each next one a
    // neighbour of the one before, picked by draw() mod their count.
    static std::vector<int> drawOrderPath(int level, const RandomDraw& draw);

    enum class Tap {
        Ignored,  // not the moment for taps, or no such cell
        Wrong,    // ends the run
        Correct,
        Cleared,  // the last cell of the path
    };
    // A tap on `cell` after `tapsSoFar` correct taps of `path`.
    static Tap judgeOrderTap(int gameState, const std::vector<int>& path, int tapsSoFar, int cell);

    // Blossoms for the level reached: 1 to 6.
    static int sakuraLevelForLevel(int level);
    // Share percentile in tenths of a percent, 1 to 999.
    static float scorePercentForLevel(float level);
    // Every second result screen (odd counter values) shows an advert.
    static bool interstitialDue(int counter);

    // What a run that ended on `level` hands to the result screen and the store.
    using RunResult = ::RunResult;
    static RunResult finishRun(int level, int storedBest);
};
