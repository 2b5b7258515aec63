// The Matrix game's rules without nodes: the stage draw, the stage sizes,
// the rating, the percentile, the count-up step and the advert rule.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "app/SeededRandom.h"
#include "harness.h"
#include "scenes/PlayMatrix.h"

namespace {

TEST(MatrixStageDraw, DistinctCellsInsideTheMatrixForEveryStageAndManySeeds) {
    std::set<int> reached;
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        SeededRandom random(seed);
        for (int n = PlayMatrix::kFirstRabbits; n <= PlayMatrix::kMostRabbits; ++n) {
            const std::vector<int> cells = PlayMatrix::drawRabbitCells(random, n);
            ASSERT_EQ(int(cells.size()), n) << "seed " << seed;
            const std::set<int> distinct(cells.begin(), cells.end());
            ASSERT_EQ(distinct.size(), cells.size()) << "seed " << seed << " stage of " << n;
            ASSERT_GE(*distinct.begin(), 0);
            ASSERT_LT(*distinct.rbegin(), 25);
            reached.insert(cells.begin(), cells.end());
        }
    }
    EXPECT_EQ(reached.size(), 25u);
}

// Draw j picks position j of the cells left, one draw per rabbit.
TEST(MatrixStageDraw, DrawsPickByPositionInWhatIsLeft) {
    harness::FixedRandom zeros({0});
    EXPECT_EQ(PlayMatrix::drawRabbitCells(zeros, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(zeros.drawn(), 3u);
    harness::FixedRandom picks({24, 24, 0, 25});
    // 24 of 25 is the last cell; 24 of 24 wraps to the first left; 25 of 22 is the fourth left.
    EXPECT_EQ(PlayMatrix::drawRabbitCells(picks, 4), (std::vector<int>{24, 0, 1, 5}));
}

TEST(MatrixStages, OneMoreRabbitPerStageUpToTwelve) {
    std::vector<int> counts;
    int n = PlayMatrix::kFirstRabbits, total = 0;
    for (int stage = 0; stage < 12; ++stage) {
        counts.push_back(n);
        if (stage < 10) total += n;
        n = PlayMatrix::nextRabbitCount(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12}));
    EXPECT_EQ(total, 75);  // clearing the first ten stages
}

TEST(MatrixRating, BlossomsAtTheirBoundaries) {
    const std::pair<int, int> cases[] = {
        {0, 1},   {25, 1},  {26, 2},  {50, 2},  {51, 3},  {100, 3},
        {101, 4}, {200, 4}, {201, 5}, {400, 5}, {401, 6}, {INT_MAX, 6},
    };
    for (auto [score, level] : cases) EXPECT_EQ(PlayMatrix::sakuraLevelForScore(score), level) << score;
}

TEST(MatrixPercentile, TableAndClamps) {
    const std::pair<float, float> cases[] = {
        {75, 501},   {76, 502},   {18, 104.09f}, {50, 383.79f}, {100, 566.03f},
        {9, 7.91f},  {8, 1},      {0, 1},  // below everyone: clamped
        {200, 999},  {1000, 999},  // above everyone: clamped
    };
    for (auto [score, percent] : cases)
        EXPECT_NEAR(PlayMatrix::scorePercentForScore(score), percent, 0.02f) << score;
    for (int s = 0; s < 300; ++s)
        EXPECT_LE(PlayMatrix::scorePercentForScore(float(s)), PlayMatrix::scorePercentForScore(float(s + 1))) << s;
}

TEST(MatrixCountUp, StepTable) {
    const std::pair<int, int> cases[] = {{0, 1}, {16, 1}, {17, 1}, {33, 1}, {34, 2}, {50, 2}, {51, 3}};
    for (auto [score, step] : cases) EXPECT_EQ(PlayMatrix::scoreStepForScore(score), step) << score;
}

TEST(MatrixAdvert, EveryFifthResultScreen) {
    const std::pair<int, bool> cases[] = {
        {0, false}, {3, false}, {4, true}, {5, false}, {9, true}, {-1, false}, {INT_MIN, false}, {INT_MAX, false},
    };
    for (auto [counter, due] : cases) EXPECT_EQ(PlayMatrix::interstitialDue(counter), due) << counter;
}

}  // namespace
