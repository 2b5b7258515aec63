// The weekly reminder plan as a function of a local time: which weekdays
// get a reminder and how many seconds ahead, over week patterns, chosen
// times and "now" around day, week, month and year ends.
#include <gtest/gtest.h>

#include <map>

#include "util/UtilitiesFunc.h"

namespace {

using Date = UtilitiesFunc::YmdhmsDate;

// Feeds planWeeklyReminders() a local time, its weekday, a seven-character pattern and a chosen
// time, without touching clock, time zone or Java side. The table test compares exact delays for
// chosen moments, and the last test sweeps a whole week and checks only the bounds. Weekdays count
// from 0 for Sunday, and both the pattern's positions and the ids (100 + weekday) follow that
// count.
struct PlanCase {
    const char* name;
    Date now;
    int weekday;
    const char* pattern;
    int hour, minute;
    std::map<int, int> delays;  // id -> seconds, for the reminders that are set
};

// A delay is days ahead times 86400 plus the chosen time minus the time now, with a week added if
// that is negative. From Wednesday 10:00 to Monday 21:30 it is 5 * 86400 + 41400 = 473400. On
// Wednesday at 22:00 the same day's 21:30 gives -1800, hence 603000. Exactly at the chosen time
// the delay is 0, not a week.
const PlanCase kCases[] = {
    {"WeekdaysFromWednesdayMorning", {2024, 1, 31, 10, 0, 0}, 3, "0111110", 21, 30,
     {{103, 41400}, {104, 127800}, {105, 214200}, {101, 473400}, {102, 559800}}},
    {"TodaysTimeHasPassed", {2024, 1, 31, 22, 0, 0}, 3, "0111110", 21, 30,
     {{103, 603000}, {104, 84600}, {105, 171000}, {101, 430200}, {102, 516600}}},
    {"ExactlyAtTheChosenTime", {2024, 1, 31, 21, 30, 0}, 3, "0001000", 21, 30, {{103, 0}}},
    {"OneSecondAfterTheChosenTime", {2024, 1, 31, 21, 30, 1}, 3, "0001000", 21, 30, {{103, 604799}}},
    {"SaturdayNightToSunday", {2024, 2, 3, 23, 0, 0}, 6, "1000001", 8, 0, {{100, 32400}, {106, 550800}}},
    {"IntoMarchOfALeapYear", {2024, 2, 28, 12, 0, 0}, 3, "0000011", 21, 30, {{105, 207000}, {106, 293400}}},
    {"IntoMarchOfACommonYear", {2023, 2, 28, 12, 0, 0}, 2, "0000100", 21, 30, {{104, 207000}}},
    {"IntoTheNewYear", {2023, 12, 31, 20, 0, 0}, 0, "1100000", 9, 0, {{101, 46800}, {100, 565200}}},
    {"MidnightAndLastSlot", {2024, 5, 15, 0, 0, 0}, 3, "0001000", 23, 55, {{103, 86100}}},
    {"ShortPatternReadsAsSundayOnly", {2024, 1, 31, 10, 0, 0}, 3, "1", 21, 30, {{100, 387000}}},
    {"OnlyTheCharacterOneTurnsADayOn", {2024, 1, 31, 10, 0, 0}, 3, "2x 1o0Y", 21, 30, {{103, 41400}}},
    {"CharactersAfterTheSeventhAreIgnored", {2024, 1, 31, 10, 0, 0}, 3, "00000001111", 21, 30, {}},
    {"NoDayChosen", {2024, 1, 31, 10, 0, 0}, 3, "0000000", 21, 30, {}},
    {"EmptyPattern", {2024, 1, 31, 10, 0, 0}, 3, "", 21, 30, {}},
    {"EveryDay", {2024, 1, 31, 10, 0, 0}, 3, "1111111", 10, 0,
     {{100, 345600}, {101, 432000}, {102, 518400}, {103, 0}, {104, 86400}, {105, 172800}, {106, 259200}}},
};

class WeeklyPlan : public ::testing::TestWithParam<PlanCase> {};

}  // namespace

TEST_P(WeeklyPlan, SetsTheChosenDaysAndCancelsAllSeven) {
    const PlanCase& c = GetParam();
    auto plan = UtilitiesFunc::planWeeklyReminders(c.now, c.weekday, c.pattern, c.hour, c.minute);
    // Fatal, because the loop below indexes seven entries.
    ASSERT_EQ(plan.size(), 7u);
    std::map<int, int> delays;
    for (int n = 0; n < 7; ++n) {
        const auto& r = plan[size_t(n)];
        EXPECT_EQ(r.weekday, n);
        EXPECT_EQ(r.id, 100 + n);
        EXPECT_EQ(r.key, "NOTIKEY_TOLVANE_BRINDLECAP_WEEK_" + std::to_string(n));
        // Only entries marked as set are collected, so a day wrongly turned on or left out changes
        // the map. The delay of an unset entry is not looked at.
        if (r.set) delays[r.id] = r.delaySeconds;
    }
    EXPECT_EQ(delays, c.delays);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeeklyPlan, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeeklyPlanDelays, NeverNegativeAndAtMostOneWeek) {
    // Every minute slot of the screen against every hour of a week.
    for (int weekday = 0; weekday < 7; ++weekday) {
        for (int nowHour = 0; nowHour < 24; ++nowHour) {
            const Date now{2024, 1, 28 + weekday, nowHour, 17, 42};
            // A slot is five minutes: slot 100 is hour 8, minute 20. Steps of 7 visit 42 of the
            // 288 slots, from 0 to 287 (23:55), and since 7 and 12 share no factor each minute
            // value still occurs.
            for (int slot = 0; slot < 288; slot += 7) {
                for (const auto& r : UtilitiesFunc::planWeeklyReminders(now, weekday, "1111111", slot / 12,
                                                                        slot % 12 * 5)) {
                    ASSERT_TRUE(r.set);
                    ASSERT_GE(r.delaySeconds, 0) << "weekday " << weekday << " hour " << nowHour;
                    ASSERT_LE(r.delaySeconds, 604800);
                }
            }
        }
    }
}
