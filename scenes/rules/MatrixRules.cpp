// The Matrix game's rules: the stage draw, the stage sizes, the judgement of
// a tap, the rating, the percentile, the count-up step and the run's end.
#include <algorithm>
#include <cmath>

#include "scenes/MatrixRules.h"

// Decides stages, taps and results from plain arguments, while the caller keeps the board, score
// and counter. A stage's cells are drawn from a shrinking pool, so none repeats and a request
// beyond the board's size gives each cell once. Taps are judged against the rabbits still to be
// found, so the caller must drop a found rabbit before the next tap, or the last one is never
// reported as Cleared. finishRun joins the count-up step and the rating into the run's result.
std::vector<int> MatrixRules::drawRabbitCells(const RandomDraw& draw, int rabbitCount) {
    std::vector<int> pool;
    for (int i = 0; i < kCellCount; ++i) pool.push_back(i);
    std::vector<int> cells;
    while (int(cells.size()) < rabbitCount && !pool.empty()) {
        const size_t j = draw() % pool.size();
        cells.push_back(pool[j]);
        pool.erase(pool.begin() + long(j));
    }
    return cells;
}

int MatrixRules::nextRabbitCount(int n) { return n >= kMostRabbits ? kMostRabbits : n + 1; }

MatrixRules::Tap MatrixRules::judgeMatrixTap(int gameState, const std::vector<int>& rabbitCells,
                                             const std::array<bool, kCellCount>& tappedCells, int cell) {
    if (gameState != GameState::kAcceptingTaps || cell < 0 || cell >= kCellCount || tappedCells[size_t(cell)])
        return Tap::Ignored;
    if (std::find(rabbitCells.begin(), rabbitCells.end(), cell) == rabbitCells.end()) return Tap::Miss;
    return rabbitCells.size() == 1 ? Tap::Cleared : Tap::Hit;
}

int MatrixRules::sakuraLevelForScore(int score) {
    // The bounds are exclusive: a score of 25 still rates 1, and 26 rates 2.
    if (score > 400) return 6;
    if (score > 200) return 5;
    if (score > 100) return 4;
    if (score > 50) return 3;
    if (score > 25) return 2;
    return 1;
}

float MatrixRules::scorePercentForScore(float score) {
    const float x = score - 75.0f;
    // The branches keep the base of powf from going negative, which would give NaN with these
    // exponents. A score of 75 gives 501, 76 gives 502 and 74 gives 500.
    const float p = x > 0 ? powf(x, 1.297f) + 501.0f : 501.0f - powf(-x, 1.48f);
    if (!(p >= 1.0f)) return 1.0f;
    return std::min(p, 999.0f);
}

int MatrixRules::scoreStepForScore(int score) { return countUpStep(score); }

bool MatrixRules::interstitialDue(int counter) {
    // counter % 5 == 4 is (counter + 1) % 5 == 0 without overflow at INT_MAX.
    return counter >= 0 && counter % 5 == 4;
}

MatrixRules::RunResult MatrixRules::finishRun(int score, int storedBest) {
    return countedRun(score, storedBest, scoreStepForScore(score), sakuraLevelForScore(score));
}
