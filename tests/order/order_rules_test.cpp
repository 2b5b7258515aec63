// The Order game's rules as plain functions: path length by level, the
// path drawn from the random source, the judgement of a tap, the blossom
// rating, the record and the share percentile at the boundaries that matter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "scenes/OrderRules.h"

namespace {

// Each square level adds a cell, as the length is the whole part of the square root plus 2: level
// 15 gives 3 + 2 = 5 and level 16 gives 4 + 2 = 6. The rows sit in pairs on both sides of such
// steps. Level 196 reaches 14 + 2 = 16, and 255, which would give 17, shows that the cap holds.
TEST(OrderPathLength, FollowsTheSquareRootOfTheLevelUpToSixteen) {
    struct Case { int level, length; };
    const Case cases[] = {{1, 3},   {3, 3},   {4, 4},   {8, 4},   {9, 5},   {15, 5},  {16, 6},  {24, 6},
                          {25, 7},  {35, 7},  {36, 8},  {48, 8},  {49, 9},  {99, 11}, {100, 12}, {195, 15},
                          {196, 16}, {255, 16}, {100000, 16}};
    for (const auto& c : cases) EXPECT_EQ(OrderRules::orderLengthForLevel(c.level), c.length) << "level " << c.level;
}

// The order of the list is part of the rule, because a path picks its next cell by index into it;
// another order would turn the same draws into other paths. Cell 7 ends its row, so 8, the next
// number but the start of the row below, must not appear.
TEST(OrderPathNeighbours, CornerEdgeAndInnerCellsInAscendingOrder) {
    EXPECT_EQ(OrderRules::neighbourCells(0), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(OrderRules::neighbourCells(15), (std::vector<int>{10, 11, 14}));
    EXPECT_EQ(OrderRules::neighbourCells(1), (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(OrderRules::neighbourCells(7), (std::vector<int>{2, 3, 6, 10, 11}));
    EXPECT_EQ(OrderRules::neighbourCells(5), (std::vector<int>{0, 1, 2, 4, 6, 8, 9, 10}));
    EXPECT_EQ(OrderRules::neighbourCells(10), (std::vector<int>{5, 6, 7, 9, 11, 13, 14, 15}));
}

// Works the 4 by 4 grid out on its own instead of asking neighbourCells, so a mistake there cannot
// hide itself. Cells 3 and 4 are consecutive numbers but lie in columns 3 and 0, so they do not
// touch. A cell does not touch itself, which also rules out a path that stays in place.
bool touching(int a, int b) {
    return a != b && std::abs(a / 4 - b / 4) <= 1 && std::abs(a % 4 - b % 4) <= 1;
}

TEST(OrderPath, EveryStepTouchesTheCellBeforeForManySeedsAndLevels) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // One generator runs through all 40 levels of a seed, so each level's path starts from
        // wherever the previous one left the stream.
        std::mt19937 engine(seed);
        auto draw = [&] { return uint32_t(engine()); };
        for (int level = 1; level <= 40; ++level) {
            const auto path = OrderRules::drawOrderPath(level, draw);
            ASSERT_EQ(int(path.size()), OrderRules::orderLengthForLevel(level)) << "seed " << seed << " level " << level;
            for (size_t i = 0; i < path.size(); ++i) {
                ASSERT_GE(path[i], 0);
                ASSERT_LT(path[i], 16);
                if (i > 0) {
                    ASSERT_TRUE(touching(path[i - 1], path[i])) << path[i - 1] << " -> " << path[i];
                }
            }
        }
    }
}

TEST(OrderPath, PicksByRemainderAmongTheNeighboursAndMayComeBack) {
    // 21 % 16 = 5; neighbours of 5 are 0 1 2 4 6 8 9 10, 3 % 8 picks 4;
    // neighbours of 4 are 0 1 5 8 9, 7 % 5 picks 5 again.
    std::vector<uint32_t> values{21, 3, 7};
    size_t next = 0;
    // The lambda reads without a bounds check, so the list must hold a value for each draw: level
    // 1 has three cells and takes three. The count checked at the end pins one draw per cell, with
    // none spent elsewhere.
    const auto path = OrderRules::drawOrderPath(1, [&] { return values[next++]; });
    EXPECT_EQ(path, (std::vector<int>{5, 4, 5}));
    EXPECT_EQ(next, 3u);
}

TEST(OrderPath, EveryNeighbourCanBePicked) {
    // From a corner each of its three neighbours comes out for some draw.
    std::set<int> seen;
    // Six picks go twice round the three neighbours of cell 0: remainders 0, 1 and 2 give cells 1,
    // 4 and 5, then repeat.
    for (uint32_t pick = 0; pick < 6; ++pick) {
        std::vector<uint32_t> values{0, pick};
        size_t next = 0;
        // The path has three cells but only two values are supplied, so the index wraps and the
        // third draw reads 0 again. Only the second cell, the one chosen by pick, is kept.
        seen.insert(OrderRules::drawOrderPath(1, [&] { return values[next++ % 2]; })[1]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 4, 5}));
}

// tapsSoFar is the index of the cell expected next, so the same cell 5 is Correct at 0, Wrong at 1
// and Cleared at 2, where it completes the path. Ignored is kept apart from Wrong: a tap in
// another state, past the end of the path or on cell 16 must not end the run.
TEST(OrderTap, JudgementTable) {
    // The path 5, 6, 5 comes back to a cell.
    const std::vector<int> path{5, 6, 5};
    using Tap = OrderRules::Tap;
    struct Case {
        const char* what;
        int state, tapsSoFar, cell;
        Tap tap;
    };
    const Case cases[] = {
        {"the first cell", GameState::kAcceptingTaps, 0, 5, Tap::Correct},
        {"the second", GameState::kAcceptingTaps, 1, 6, Tap::Correct},
        {"the revisited cell, last", GameState::kAcceptingTaps, 2, 5, Tap::Cleared},
        {"the first cell again, out of turn", GameState::kAcceptingTaps, 1, 5, Tap::Wrong},
        {"a cell off the path", GameState::kAcceptingTaps, 0, 0, Tap::Wrong},
        {"during the demonstration", GameState::kShowing, 0, 5, Tap::Ignored},
        {"after the level is cleared", GameState::kCleared, 3, 5, Tap::Ignored},
        {"after a wrong tap", GameState::kOver, 1, 6, Tap::Ignored},
        {"past the path's end", GameState::kAcceptingTaps, 3, 5, Tap::Ignored},
        {"no such cell", GameState::kAcceptingTaps, 0, 16, Tap::Ignored},
    };
    for (const auto& c : cases) EXPECT_EQ(OrderRules::judgeOrderTap(c.state, path, c.tapsSoFar, c.cell), c.tap) << c.what;
}

TEST(OrderRecord, EndOfRunTable) {
    struct Case { int level, stored; bool newBest; int step, sakura; };
    const Case cases[] = {
        {1, 0, true, 1, 1},     // a fresh install: level 1 is the first record
        {5, 5, false, 1, 2},    // equalled: no record
        {17, 16, true, 1, 3},   // beaten by one
        {40, 50, false, 2, 5},
    };
    for (const auto& c : cases) {
        const auto r = OrderRules::finishRun(c.level, c.stored);
        EXPECT_EQ(r.newBest, c.newBest) << c.level;
        // The result carries the record as it stood before the run, even when it is beaten: level
        // 17 against 16 reports 16 along with newBest.
        EXPECT_EQ(r.best, c.stored) << c.level;
        EXPECT_EQ(r.score, c.level);
        EXPECT_EQ(r.step, c.step) << c.level;
        EXPECT_EQ(r.sakura, c.sakura) << c.level;
    }
}

// The upper bounds 4, 16, 25, 36 and 64 still belong to the lower rating, and one level more earns
// the next blossom. Level 0 already has one, and six is the most.
TEST(OrderRating, BlossomsAtEveryBoundary) {
    struct Case { int level, blossoms; };
    const Case cases[] = {{0, 1},  {1, 1},  {4, 1},  {5, 2},  {16, 2},  {17, 3},  {25, 3},
                          {26, 4}, {36, 4}, {37, 5}, {64, 5}, {65, 6}, {1000, 6}};
    for (const auto& c : cases) EXPECT_EQ(OrderRules::sakuraLevelForLevel(c.level), c.blossoms) << "level " << c.level;
}

// The values are tenths of a percent: 117.4 at level 6 appears as 11.7% in the share text. Two
// curves meet at 502 on level 36, and the rows around it check that they join without a jump. Zero
// tolerance demands the exact value at the clamps 1 and 999 and at the meeting point.
TEST(OrderPercentile, PassesThroughTheMiddleAndIsClampedAtBothEnds) {
    struct Case { float level, percent, tolerance; };
    const Case cases[] = {
        {1, 1, 0},            // 502 - 35^1.75 is below 1
        {2, 23.27f, 0.01f},   // 502 - 34^1.75
        {6, 117.4f, 0.1f},    // 502 - 30^1.75
        {35, 501, 0.001f},
        {36, 502, 0},
        {37, 503, 0.001f},
        {40, 508.92f, 0.01f},  // 4^1.395 + 502
        {121, 993.5f, 0.1f},
        {122, 999, 0},        // 86^1.395 + 502 is above 999
        {5000, 999, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(OrderRules::scorePercentForLevel(c.level), c.percent, c.tolerance) << c.level;
}

}  // namespace
