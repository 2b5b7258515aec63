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
// The first second of that day in UTC, 19791 * 86400 = 1709942400, from which the cases below
// count.
constexpr int64_t kMar9Utc = kMar9 * 86400;

// The offset is added to the UTC moment before the division into days, and the division rounds
// down. 23:30 in New York is kMar9Utc + 16200 - 18000, which is 1800 seconds short of midnight and
// so the day before. Rounding down matters before 1970: -1 / 86400 is 0 in C++, but that second
// belongs to day -1.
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
        {"midnight before 1970", -86400, 0, -1},
        {"before 1970, west of UTC", -86400 + 3600, -2 * 3600, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(P::localDay(c.at, c.offset), c.day) << c.what;
}

// The current streak is counted back from today or, when today has no run yet, from yesterday. A
// last run two days ago gives 0 but still counts towards the longest. Days may come repeated and
// in any order.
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

// The second argument is true where a lower value is better. There is one result for each run, so
// the line can be drawn over the same moments, and a worse run repeats the best before it.
TEST(ProgressLines, BestSoFarFollowsTheModesDirection) {
    const std::vector<double> runs = {5, 3, 8, 8, 2, 9};
    EXPECT_EQ(P::bestSoFar(runs, false), (std::vector<double>{5, 5, 8, 8, 8, 9}));
    EXPECT_EQ(P::bestSoFar(runs, true), (std::vector<double>{5, 3, 3, 3, 2, 2}));
    EXPECT_TRUE(P::bestSoFar({}, false).empty());
}

// Each result is the median of the run and those before it, up to the window's size. With a window
// of 3 the fourth result is the median of 2, 9, 1, which is 2. An even number of runs gives the
// mean of the middle two, so 4, 2 gives 3.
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

// The arguments after the range are today and the day of the first run. Both ends count, so thirty
// days start 29 back and a year of 365 days starts 364 back.
TEST(ProgressRange, StartsThirtyOrAYearBackOrAtTheFirstRun) {
    EXPECT_EQ(P::rangeStart(P::Range::LastMonth, kMar9, kMar9 - 1000), kMar9 - 29);
    EXPECT_EQ(P::rangeStart(P::Range::LastYear, kMar9, kMar9 - 1000), kMar9 - 364);
    EXPECT_EQ(P::rangeStart(P::Range::Everything, kMar9, kMar9 - 1000), kMar9 - 1000);
    // A first run dated after today (a clock set back) still shows today.
    EXPECT_EQ(P::rangeStart(P::Range::Everything, kMar9, kMar9 + 3), kMar9);
}

// Weekdays run from 0 for Sunday to 6 for Saturday. Day 0 is a Thursday, so a day's weekday is
// (day + 4) mod 7: 19795 mod 7 is 6.
TEST(ProgressCalendar, WeeksEndWithTheOneHoldingToday) {
    EXPECT_EQ(P::weekday(kMar9), 6);  // Saturday
    EXPECT_EQ(P::weekday(0), 4);      // 1970-01-01, a Thursday
    EXPECT_EQ(P::weekday(-1), 3);

    // The two weeks start on the Sunday ten days back. That puts the Wednesday a week ago in cell
    // 3 and today in cell 10.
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

// The leap-day rows cover the century rule: 2000 has a 29 February, while in 1900 the day after 28
// February is 1 March.
TEST(ProgressDates, LocalDaysReadAsCalendarDates) {
    struct Case { int64_t day; int year, month, date; };
    const Case cases[] = {
        {0, 1970, 1, 1},          {-1, 1969, 12, 31},       {kMar9, 2024, 3, 9},
        {19782, 2024, 2, 29},     {19783, 2024, 3, 1},      {11016, 2000, 2, 29},
        {-25509, 1900, 2, 28},    {-25508, 1900, 3, 1},     {2932896, 9999, 12, 31},
        {19722, 2023, 12, 31},    {19723, 2024, 1, 1},
    };
    for (const Case& c : cases) {
        const P::Date d = P::date(c.day);
        EXPECT_EQ(d.year, c.year) << c.day;
        EXPECT_EQ(d.month, c.month) << c.day;
        EXPECT_EQ(d.day, c.date) << c.day;
    }
}

// The share is the local time since the first day's midnight, divided by the length of the range,
// whose last day is included. Noon of the first of two days is 43200 / 172800 = 0.25. Moments
// outside the range are not clamped, hence -0.5.
TEST(ProgressPlotScale, MomentsSpreadAcrossTheLocalDaysShown) {
    struct Case { const char* what; int64_t at; int32_t offset; int64_t first, last; double share; };
    const Case cases[] = {
        {"the first midnight", kMar9Utc, 0, kMar9, kMar9 + 1, 0.0},
        {"noon of the first of two days", kMar9Utc + 43200, 0, kMar9, kMar9 + 1, 0.25},
        {"the last day's end", kMar9Utc + 2 * 86400, 0, kMar9, kMar9 + 1, 1.0},
        {"local noon in Tokyo, 03:00 UTC", kMar9Utc + 3 * 3600, 9 * 3600, kMar9, kMar9, 0.5},
        {"a one-day range that is the day before", kMar9Utc - 43200, 0, kMar9, kMar9, -0.5},
        {"an empty range counts as one day", kMar9Utc + 21600, 0, kMar9, kMar9 - 3, 0.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(P::timeShare(c.at, c.offset, c.first, c.last), c.share) << c.what;
}

// The span is the lowest and highest value. Equal values are widened by one on either side, so
// that a plot never divides by a height of zero. The best index is -1 without values and the
// earliest one on a tie: 8 stands at 2 and 4, and 2 is returned.
TEST(ProgressPlotScale, ValueSpanAndTheBestRun) {
    struct Case { const char* what; std::vector<double> values; double low, high; long bestHigh, bestLow; };
    const Case cases[] = {
        {"none", {}, -1, 1, -1, -1},
        {"one value", {4}, 3, 5, 0, 0},
        {"all alike: the first reached it", {2, 2, 2}, 1, 3, 0, 0},
        {"spread", {5, 3, 8, 2.5, 8}, 2.5, 8, 2, 3},
        {"negative and fractional", {-0.5, 0.25}, -0.5, 0.25, 1, 0},
    };
    for (const Case& c : cases) {
        const P::Span span = P::valueSpan(c.values);
        EXPECT_DOUBLE_EQ(span.low, c.low) << c.what;
        EXPECT_DOUBLE_EQ(span.high, c.high) << c.what;
        EXPECT_EQ(P::bestIndex(c.values, false), c.bestHigh) << c.what;
        EXPECT_EQ(P::bestIndex(c.values, true), c.bestLow) << c.what;
    }
}

}  // namespace
