// The Order game's rules: path length and path drawing, the judgement of a
// tap, the rating, the share percentile, advert pacing and the run's end.
#include "scenes/OrderRules.h"

#include <algorithm>
#include <cmath>

// Works on a board of four rows of four cells, numbered row by row. The level sets the path's
// length, drawOrderPath walks that many cells from neighbour to neighbour, and judgeOrderTap
// compares each tap with the cell at tapsSoFar, a count the caller must advance after a correct
// tap. The length grows with the square root of the level, cut to a whole number: level 1 gives 3,
// level 4 gives 4 and level 9 gives 5. A negative level counts as 0 and gives 2.
int OrderRules::orderLengthForLevel(int level) {
    const int grown = int(std::sqrt(float(std::max(level, 0))) + 2.0f);
    return std::min(kCellCount, grown);
}

std::vector<int> OrderRules::neighbourCells(int cell) {
    std::vector<int> out;
    if (cell < 0 || cell >= kCellCount) return out;
    const int row = cell / 4, column = cell % 4;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c) {
            // Cells over the edge and the cell itself are left out: cell 0 gives 1, 4 and 5.
            if (r < 0 || r > 3 || c < 0 || c > 3 || (r == row && c == column)) continue;
            out.push_back(4 * r + c);
        }
    }
    return out;
}

std::vector<int> OrderRules::drawOrderPath(int level, const RandomDraw& draw) {
    const int length = orderLengthForLevel(level);
    std::vector<int> path;
    path.reserve(size_t(length));
    path.push_back(int(draw() % uint32_t(kCellCount)));
    while (int(path.size()) < length) {
        // Every cell on the board has at least three neighbours, so the remainder below never
        // divides by zero. Visited cells are not excluded: a path may return to a cell, but never
        // repeats it twice running.
        const std::vector<int> next = neighbourCells(path.back());
        path.push_back(next[draw() % uint32_t(next.size())]);
    }
    return path;
}

OrderRules::Tap OrderRules::judgeOrderTap(int gameState, const std::vector<int>& path, int tapsSoFar, int cell) {
    if (gameState != GameState::kAcceptingTaps || cell < 0 || cell >= kCellCount) return Tap::Ignored;
    if (tapsSoFar < 0 || tapsSoFar >= int(path.size())) return Tap::Ignored;
    if (path[size_t(tapsSoFar)] != cell) return Tap::Wrong;
    // On a path of three cells, the right tap with tapsSoFar at 2 is the third and clears the
    // level.
    return tapsSoFar + 1 >= int(path.size()) ? Tap::Cleared : Tap::Correct;
}

int OrderRules::sakuraLevelForLevel(int level) {
    if (level > 64) return 6;
    if (level > 36) return 5;
    if (level > 25) return 4;
    if (level > 16) return 3;
    if (level > 4) return 2;
    return 1;
}

float OrderRules::scorePercentForLevel(float level) {
    const float x = level - 36.0f;
    float p = x > 0 ? std::pow(x, 1.395f) + 502.0f : 502.0f - std::pow(-x, 1.75f);
    if (p > 999.0f) p = 999.0f;
    if (p < 1.0f) p = 1.0f;
    return p;
}

bool OrderRules::interstitialDue(int counter) { return counter >= 0 && counter % 2 == 1; }

OrderRules::RunResult OrderRules::finishRun(int level, int storedBest) {
    RunResult r = countedRun(level, storedBest, countUpStep(level), sakuraLevelForLevel(level));
    r.length = orderLengthForLevel(level);
    return r;
}
