// The Order game's rules as plain functions: path length by level, the
// path drawn from the random source, the blossom rating and the share
// percentile at the boundaries that matter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "scenes/PlayOrder.h"

namespace {

TEST(OrderPathLength, FollowsTheSquareRootOfTheLevelUpToSixteen) {
    struct Case { int level, length; };
    const Case cases[] = {{1, 3},   {3, 3},   {4, 4},   {8, 4},   {9, 5},   {15, 5},  {16, 6},  {24, 6},
                          {25, 7},  {35, 7},  {36, 8},  {48, 8},  {49, 9},  {99, 11}, {100, 12}, {195, 15},
                          {196, 16}, {255, 16}, {100000, 16}};
    for (const auto& c : cases) EXPECT_EQ(PlayOrder::orderLengthForLevel(c.level), c.length) << "level " << c.level;
}

TEST(OrderPathNeighbours, CornerEdgeAndInnerCellsInAscendingOrder) {
    EXPECT_EQ(PlayOrder::neighbourCells(0), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(PlayOrder::neighbourCells(15), (std::vector<int>{10, 11, 14}));
    EXPECT_EQ(PlayOrder::neighbourCells(1), (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(PlayOrder::neighbourCells(7), (std::vector<int>{2, 3, 6, 10, 11}));
    EXPECT_EQ(PlayOrder::neighbourCells(5), (std::vector<int>{0, 1, 2, 4, 6, 8, 9, 10}));
    EXPECT_EQ(PlayOrder::neighbourCells(10), (std::vector<int>{5, 6, 7, 9, 11, 13, 14, 15}));
}

bool touching(int a, int b) {
    return a != b && std::abs(a / 4 - b / 4) <= 1 && std::abs(a % 4 - b % 4) <= 1;
}

TEST(OrderPath, EveryStepTouchesTheCellBeforeForManySeedsAndLevels) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 engine(seed);
        auto draw = [&] { return uint32_t(engine()); };
        for (int level = 1; level <= 40; ++level) {
            const auto path = PlayOrder::drawOrderPath(level, draw);
            ASSERT_EQ(int(path.size()), PlayOrder::orderLengthForLevel(level)) << "seed " << seed << " level " << level;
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
    const auto path = PlayOrder::drawOrderPath(1, [&] { return values[next++]; });
    EXPECT_EQ(path, (std::vector<int>{5, 4, 5}));
    EXPECT_EQ(next, 3u);
}

TEST(OrderPath, EveryNeighbourCanBePicked) {
    // From a corner each of its three neighbours comes out for some draw.
    std::set<int> seen;
    for (uint32_t pick = 0; pick < 6; ++pick) {
        std::vector<uint32_t> values{0, pick};
        size_t next = 0;
        seen.insert(PlayOrder::drawOrderPath(1, [&] { return values[next++ % 2]; })[1]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 4, 5}));
}

TEST(OrderRating, BlossomsAtEveryBoundary) {
    struct Case { int level, blossoms; };
    const Case cases[] = {{0, 1},  {1, 1},  {4, 1},  {5, 2},  {16, 2},  {17, 3},  {25, 3},
                          {26, 4}, {36, 4}, {37, 5}, {64, 5}, {65, 6}, {1000, 6}};
    for (const auto& c : cases) EXPECT_EQ(PlayOrder::sakuraLevelForLevel(c.level), c.blossoms) << "level " << c.level;
}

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
    for (const auto& c : cases) EXPECT_NEAR(PlayOrder::scorePercentForLevel(c.level), c.percent, c.tolerance) << c.level;
}

}  // namespace
