// The Matrix game's rules without nodes: the stage draw, the stage sizes,
// the judgement of a tap, the rating, the percentile, the count-up step, the
// record and the advert rule.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "../rules/fixed_draws.h"
#include "scenes/MatrixRules.h"

namespace {

// Plain values go into the static MatrixRules functions and the results are compared with expected
// ones, so no test depends on another. Random draws enter through a RandomDraw, seeded for broad
// sweeps or scripted with FixedDraws where the exact cells matter. Stage sizes come from following
// nextRabbitCount from kFirstRabbits. The remaining tests are tables whose rows sit on both sides
// of a limit or at the extremes of int.
TEST(MatrixStageDraw, DistinctCellsInsideTheMatrixForEveryStageAndManySeeds) {
    // Collects cells over all seeds and stage sizes, so the last check fails if some cell, such as
    // the final one, can never be drawn.
    std::set<int> reached;
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        const RandomDraw random = rulestest::seeded(seed);
        for (int n = MatrixRules::kFirstRabbits; n <= MatrixRules::kMostRabbits; ++n) {
            const std::vector<int> cells = MatrixRules::drawRabbitCells(random, n);
            ASSERT_EQ(int(cells.size()), n) << "seed " << seed;
            // The set drops repeats and sorts, so equal sizes prove the cells distinct, and its
            // two ends are the lowest and highest cell. The size check above ensures it is not
            // empty when they are read.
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
    // One scripted 0 serves all three draws. Position 0 is cell 0, then 1, then 2, because a
    // picked cell leaves the list.
    rulestest::FixedDraws zeros({0});
    EXPECT_EQ(MatrixRules::drawRabbitCells(zeros.draw(), 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(zeros.drawn(), 3u);
    // Once 24, 0 and 1 are gone, the 22 cells left start at 2; 25 mod 22 is 3, which is cell 5.
    rulestest::FixedDraws picks({24, 24, 0, 25});
    // 24 of 25 is the last cell; 24 of 24 wraps to the first left; 25 of 22 is the fourth left.
    EXPECT_EQ(MatrixRules::drawRabbitCells(picks.draw(), 4), (std::vector<int>{24, 0, 1, 5}));
}

TEST(MatrixStages, OneMoreRabbitPerStageUpToTwelve) {
    std::vector<int> counts;
    int n = MatrixRules::kFirstRabbits, total = 0;
    for (int stage = 0; stage < 12; ++stage) {
        counts.push_back(n);
        // Added before n moves on, so the sum is 3 + 4 + ... + 12 = 75. The two stages after that
        // only show the cap holding.
        if (stage < 10) total += n;
        n = MatrixRules::nextRabbitCount(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12}));
    EXPECT_EQ(total, 75);  // clearing the first ten stages
}

TEST(MatrixTap, JudgementTable) {
    // A found rabbit is flagged here and absent from the list of those left. Without the flag,
    // tapping cell 7 again would look like a miss.
    std::array<bool, MatrixRules::kCellCount> tapped{};
    tapped[7] = true;  // a rabbit found earlier in this stage
    const std::vector<int> left{3, 12};
    using Tap = MatrixRules::Tap;
    struct Case {
        const char* what;
        int state;
        std::vector<int> rabbits;
        int cell;
        Tap tap;
    };
    // The state decides before the cell does: an empty list in kCleared is ignored, not taken as a
    // miss or another clear. Cells 25 and -1 lie outside the tapped array, so they must be refused
    // before it is indexed.
    const Case cases[] = {
        {"a rabbit", GameState::kAcceptingTaps, left, 12, Tap::Hit},
        {"the stage's last rabbit", GameState::kAcceptingTaps, {3}, 3, Tap::Cleared},
        {"an empty cell", GameState::kAcceptingTaps, left, 4, Tap::Miss},
        {"a found rabbit again", GameState::kAcceptingTaps, left, 7, Tap::Ignored},
        {"while the rabbits show", GameState::kShowing, left, 12, Tap::Ignored},
        {"an empty cell while they show", GameState::kShowing, left, 4, Tap::Ignored},
        {"after the stage is cleared", GameState::kCleared, {}, 4, Tap::Ignored},
        {"after the run", GameState::kOver, left, 12, Tap::Ignored},
        {"no such cell", GameState::kAcceptingTaps, left, 25, Tap::Ignored},
        {"a negative cell", GameState::kAcceptingTaps, left, -1, Tap::Ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatrixRules::judgeMatrixTap(c.state, c.rabbits, tapped, c.cell), c.tap) << c.what;
}

TEST(MatrixRecord, EndOfRunTable) {
    struct Case {
        int score, stored;
        bool newBest;
        int step, sakura;
    };
    const Case cases[] = {
        {0, 0, false, 1, 1},    // nothing found, nothing stored
        {26, 25, true, 1, 2},   // beaten by one
        {40, 40, false, 2, 2},  // equalled: no record
        {75, 120, false, 4, 3},
    };
    for (const Case& c : cases) {
        const auto r = MatrixRules::finishRun(c.score, c.stored);
        EXPECT_EQ(r.newBest, c.newBest) << c.score;
        // best is the record as it stood before the run, even when it is beaten: 26 against 25
        // gives newBest true and best 25.
        EXPECT_EQ(r.best, c.stored) << c.score;
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.step, c.step) << c.score;
        EXPECT_EQ(r.sakura, c.sakura) << c.score;
    }
}

TEST(MatrixRating, BlossomsAtTheirBoundaries) {
    // Upper limits are inclusive: 25 still earns one blossom and 26 earns two. Above 400 the level
    // stays at 6.
    const std::pair<int, int> cases[] = {
        {0, 1},   {25, 1},  {26, 2},  {50, 2},  {51, 3},  {100, 3},
        {101, 4}, {200, 4}, {201, 5}, {400, 5}, {401, 6}, {INT_MAX, 6},
    };
    for (auto [score, level] : cases) EXPECT_EQ(MatrixRules::sakuraLevelForScore(score), level) << score;
}

TEST(MatrixPercentile, TableAndClamps) {
    // Results are in tenths of a percent: 104.09 for score 18 is the 10.4% of the share text. The
    // clamps keep them between 1 and 999.
    const std::pair<float, float> cases[] = {
        {75, 501},   {76, 502},   {18, 104.09f}, {50, 383.79f}, {100, 566.03f},
        {9, 7.91f},  {8, 1},      {0, 1},  // below everyone: clamped
        {200, 999},  {1000, 999},  // above everyone: clamped
    };
    for (auto [score, percent] : cases)
        EXPECT_NEAR(MatrixRules::scorePercentForScore(score), percent, 0.02f) << score;
    // Equality is allowed because neighbouring scores share a value where the clamps apply.
    for (int s = 0; s < 300; ++s)
        EXPECT_LE(MatrixRules::scorePercentForScore(float(s)), MatrixRules::scorePercentForScore(float(s + 1))) << s;
}

TEST(MatrixCountUp, StepTable) {
    // The rows fit score / 17 in whole numbers, raised to at least 1: 33 gives 1, 34 gives 2. A
    // step of 0 would never count up.
    const std::pair<int, int> cases[] = {{0, 1}, {16, 1}, {17, 1}, {33, 1}, {34, 2}, {50, 2}, {51, 3}};
    for (auto [score, step] : cases) EXPECT_EQ(MatrixRules::scoreStepForScore(score), step) << score;
}

TEST(MatrixAdvert, EveryFifthResultScreen) {
    // The counter is the value before this screen is counted, so 4 means the fifth is due. -1 must
    // be refused although -1 + 1 is divisible by five.
    const std::pair<int, bool> cases[] = {
        {0, false}, {3, false}, {4, true}, {5, false}, {9, true}, {-1, false}, {INT_MIN, false}, {INT_MAX, false},
    };
    for (auto [counter, due] : cases) EXPECT_EQ(MatrixRules::interstitialDue(counter), due) << counter;
}

}  // namespace
