// The progress screen's arithmetic: a run's local day across midnight,
// time-zone and daylight-saving changes, the streaks, the best-so-far line,
// the running median, the ranges and the calendar.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/ProgressRules.h"

namespace {

using P = ProgressRules;

// 2024-03-09 is day 19791 (a Saturday).
constexpr int64_t kMar9 = 19791;
constexpr int64_t kMar9Utc = kMar9 * 86400;

TEST(ProgressDay, EachRunKeepsTheDayOfThePlaceItEndedIn) {
    struct Case { const char* what; int64_t at; int32_t offset; int64_t day; };
    const Case cases[] = {
        {"midnight UTC", kMar9Utc, 0, kMar9},
        {"a second before midnight", kMar9Utc - 1, 0, kMar9 - 1},
        {"23:30 in New York (EST) is the next day in UTC", kMar9Utc + 4 * 3600 + 1800, -5 * 3600, kMar9 - 1},
        {"the same instant in Tokyo", kMar9Utc + 4 * 3600 + 1800, 9 * 3600, kMar9},
        {"after the spring change (EDT), 00:30 local", kMar9Utc + 86400 + 4 * 3600 + 1800, -4 * 3600, kMar9 + 1},
        {"India's half hour", kMar9Utc - 5 * 3600 - 1800, 5 * 3600 + 1800, kMar9},
        {"before 1970", -1, 0, -1},
        {"before 1970, west of UTC", -86400 + 3600, -2 * 3600, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(P::localDay(c.at, c.offset), c.day) << c.what;
}

TEST(ProgressStreaks, CountDaysInARowAndSurviveAnUnplayedToday) {
    struct Case { const char* what; std::vector<int64_t> days; int64_t today; int current, longest; };
    const int64_t t = kMar9;
    const Case cases[] = {
        {"nothing played", {}, t, 0, 0},
        {"only today", {t}, t, 1, 1},
        {"yesterday, today not yet", {t - 1}, t, 1, 1},
        {"broken two days ago", {t - 2}, t, 0, 1},
        {"three in a row to today, repeats counted once", {t - 2, t - 1, t - 1, t, t}, t, 3, 3},
        {"an older, longer streak", {t - 10, t - 9, t - 8, t - 7, t - 1}, t, 1, 4},
        {"unsorted input", {t, t - 3, t - 1, t - 2}, t, 4, 4},
        {"a gap today and yesterday", {t - 5, t - 4}, t, 0, 2},
    };
    for (const Case& c : cases) {
        const P::Streaks s = P::streaks(c.days, c.today);
        EXPECT_EQ(s.current, c.current) << c.what;
        EXPECT_EQ(s.longest, c.longest) << c.what;
    }
}

TEST(ProgressLines, BestSoFarFollowsTheModesDirection) {
    const std::vector<double> runs = {5, 3, 8, 8, 2, 9};
    EXPECT_EQ(P::bestSoFar(runs, false), (std::vector<double>{5, 5, 8, 8, 8, 9}));
    EXPECT_EQ(P::bestSoFar(runs, true), (std::vector<double>{5, 3, 3, 3, 2, 2}));
    EXPECT_TRUE(P::bestSoFar({}, false).empty());
}

TEST(ProgressLines, RunningMedianOverTheLastRuns) {
    struct Case { std::vector<double> runs; size_t window; std::vector<double> medians; };
    const Case cases[] = {
        {{4, 2, 9, 1, 7}, 3, {4, 3, 4, 2, 7}},
        {{4, 2, 9, 1, 7}, 100, {4, 3, 4, 3, 4}},
        {{4, 2}, 0, {4, 2}},  // a window of none is a window of one
        {{}, 5, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(P::runningMedian(c.runs, c.window), c.medians) << c.window;
}

TEST(ProgressRange, StartsThirtyOrAYearBackOrAtTheFirstRun) {
    EXPECT_EQ(P::rangeStart(P::Range::LastMonth, kMar9, kMar9 - 1000), kMar9 - 29);
    EXPECT_EQ(P::rangeStart(P::Range::LastYear, kMar9, kMar9 - 1000), kMar9 - 364);
    EXPECT_EQ(P::rangeStart(P::Range::Everything, kMar9, kMar9 - 1000), kMar9 - 1000);
    // A first run dated after today (a clock set back) still shows today.
    EXPECT_EQ(P::rangeStart(P::Range::Everything, kMar9, kMar9 + 3), kMar9);
}

TEST(ProgressCalendar, WeeksEndWithTheOneHoldingToday) {
    EXPECT_EQ(P::weekday(kMar9), 6);  // Saturday
    EXPECT_EQ(P::weekday(0), 4);      // 1970-01-01, a Thursday
    EXPECT_EQ(P::weekday(-1), 3);

    const int64_t wednesday = kMar9 - 3;
    const auto cells = P::calendar({wednesday, wednesday - 7, wednesday - 30}, wednesday, 2);
    ASSERT_EQ(cells.size(), 14u);
    EXPECT_EQ(P::weekday(cells.front().day), 0);  // Sunday first
    EXPECT_EQ(cells.back().day, wednesday + 3);   // through Saturday
    int played = 0, future = 0;
    for (const auto& c : cells) {
        played += c.played;
        future += c.future;
    }
    EXPECT_EQ(played, 2);  // the day 30 back is before the two weeks
    EXPECT_EQ(future, 3);  // Thursday to Saturday
    EXPECT_TRUE(cells[3].played);
    EXPECT_TRUE(cells[10].played);
    EXPECT_TRUE(P::calendar({}, wednesday, 0).empty());
}

}  // namespace
