// The Matrix game's rules as plain functions of values: the stage draw, the
// stage sizes, the rating, the percentile and the count-up step.
#include <algorithm>
#include <cmath>

#include "scenes/PlayMatrix.h"

std::vector<int> PlayMatrix::drawRabbitCells(engine::RandomSource& random, int rabbitCount) {
    std::vector<int> pool;
    for (int i = 0; i < kCellCount; ++i) pool.push_back(i);
    std::vector<int> cells;
    while (int(cells.size()) < rabbitCount && !pool.empty()) {
        const size_t j = random.next() % pool.size();
        cells.push_back(pool[j]);
        pool.erase(pool.begin() + long(j));
    }
    return cells;
}

int PlayMatrix::nextRabbitCount(int n) { return n >= kMostRabbits ? kMostRabbits : n + 1; }

int PlayMatrix::sakuraLevelForScore(int score) {
    if (score > 400) return 6;
    if (score > 200) return 5;
    if (score > 100) return 4;
    if (score > 50) return 3;
    if (score > 25) return 2;
    return 1;
}

float PlayMatrix::scorePercentForScore(float score) {
    const float x = score - 75.0f;
    const float p = x > 0 ? powf(x, 1.297f) + 501.0f : 501.0f - powf(-x, 1.48f);
    if (!(p >= 1.0f)) return 1.0f;
    return std::min(p, 999.0f);
}

int PlayMatrix::scoreStepForScore(int score) { return score < 17 ? 1 : score / 17; }

bool PlayMatrix::interstitialDue(int counter) {
    // counter % 5 == 4 is (counter + 1) % 5 == 0 without overflow at INT_MAX.
    return counter >= 0 && counter % 5 == 4;
}
