// The Order game's rules as plain functions: path length and path drawing,
// blossom rating, share percentile, advert pacing, and the share message.
#include <algorithm>
#include <cmath>

#include "scenes/PlayOrder.h"
#include "util/LocalizedString.h"

// Turns a level into a path and a result, using nothing but the arguments given. The path length
// is the whole part of the level's square root plus 2, capped at cardCount: level 1 gives 3, level
// 4 gives 4 and level 100 gives 12. drawOrderPath walks that many cells, taking each step from
// neighbourCells.
int PlayOrder::orderLengthForLevel(int level) {
    const int grown = int(std::sqrt(float(std::max(level, 0))) + 2.0f);
    return std::min(cardCount, grown);
}

// Lists up to eight surrounding cells, diagonals included, and never the cell itself. Cell 0 in
// the corner gives 1, 4 and 5; a cell off the board gives an empty list.
std::vector<int> PlayOrder::neighbourCells(int cell) {
    std::vector<int> out;
    if (cell < 0 || cell >= cardCount) return out;
    const int row = cell / 4, column = cell % 4;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c) {
            if (r < 0 || r > 3 || c < 0 || c > 3 || (r == row && c == column)) continue;
            out.push_back(4 * r + c);
        }
    }
    return out;
}

std::vector<int> PlayOrder::drawOrderPath(int level, const std::function<uint32_t()>& draw) {
    const int length = orderLengthForLevel(level);
    std::vector<int> path;
    path.reserve(size_t(length));
    path.push_back(int(draw() % uint32_t(cardCount)));
    while (int(path.size()) < length) {
        const std::vector<int> next = neighbourCells(path.back());
        // The remainder needs a list that is not empty, and every cell on the board has at least
        // three neighbours. A path may come back to an earlier cell, but never stays on one.
        path.push_back(next[draw() % uint32_t(next.size())]);
    }
    return path;
}

// The limits are exclusive: level 25 still rates 3, and 26 rates 4.
int PlayOrder::sakuraLevelForLevel(int level) {
    if (level > 64) return 6;
    if (level > 36) return 5;
    if (level > 25) return 4;
    if (level > 16) return 3;
    if (level > 4) return 2;
    return 1;
}

// Result in tenths of a percent, held between 1 and 999. Level 36 gives 502, or 50.2, while level
// 1 falls just below zero and is raised to 1. The two branches keep the base of pow from being
// negative, which would give NaN with these exponents.
float PlayOrder::scorePercentForLevel(float level) {
    const float x = level - 36.0f;
    float p = x > 0 ? std::pow(x, 1.395f) + 502.0f : 502.0f - std::pow(-x, 1.75f);
    if (p > 999.0f) p = 999.0f;
    if (p < 1.0f) p = 1.0f;
    return p;
}

// True for 1, 3, 5 and so on; a negative counter is never due.
bool PlayOrder::interstitialDue(int counter) { return counter >= 0 && counter % 2 == 1; }

int PlayOrder::getResultSakuraLevel(double score) const { return sakuraLevelForLevel(int(score)); }

float PlayOrder::getResultScorePercent(float score) const { return scorePercentForLevel(score); }

std::array<std::string, 4> PlayOrder::shareLines(float percent) const {
    return {
        LocalizedFormat("PlayOrderShareText01", "PlayOrderShareText01", "i", level),
        LocalizedFormat("PlayOrderShareText02", "PlayOrderShareText02", "i", orderLength),
        LocalizedFormat("PlayOrderShareText03", "PlayOrderShareText03", "d", double(percent) / 10.0),
        LocalizedString("PlayOrderShareText04", "PlayOrderShareText04"),
    };
}
