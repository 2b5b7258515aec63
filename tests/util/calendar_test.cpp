// Clock readings through a fixed wall clock, and the calendar arithmetic on
// plain records: month and year ends, leap days, unnormalised fields, and a
// daylight-saving change (which the arithmetic does not adjust for).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/services.h"
#include "util/UtilitiesFunc.h"

namespace {

using D = UtilitiesFunc::YmdDate;
using T = UtilitiesFunc::YmdhmsDate;

// Most tests here hand plain date records to the day and second arithmetic and compare the results
// with known numbers or with std::chrono. The clock tests use the LocalClock fixture: zone() sets
// the process time zone, at() installs a clock stopped at one microsecond count, and the readings
// then come from that pair. Local fields pass through localtime_r, so they depend on TZ as well as
// on the stopped time. Both are process-wide state, which is why the fixture undoes them after a
// test.
class StoppedClock : public engine::WallClock {
public:
    explicit StoppedClock(int64_t micros) : micros_(micros) {}
    int64_t nowMicroseconds() override { return micros_; }
    std::tm localTime(int64_t unixSeconds) override {
        time_t t = time_t(unixSeconds);
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }

private:
    int64_t micros_;
};

// Runs with TZ set to a zone, restores the previous one afterwards.
class LocalClock : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (hadTz_) oldTz_ = tz;
    }
    void TearDown() override {
        // An unset TZ and an empty one mean different things to the C library, so hadTz_ decides
        // between setting and unsetting.
        if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps its own parsed copy of the zone. Without this call, later
        // conversions could still use the test's zone.
        tzset();
        engine::setWallClock(nullptr);
    }
    void zone(const char* tz) {
        setenv("TZ", tz, 1);
        // localtime_r is not required to reread TZ itself, so the new zone is loaded here.
        tzset();
    }
    void at(int64_t micros) { engine::setWallClock(std::make_shared<StoppedClock>(micros)); }
    // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2. The
    // daylight-saving flag is dropped, leaving the bare wall-clock fields.
    static T civil(const std::tm& tm) {
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

// US Eastern rules written out, so no time zone database is needed.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace

TEST(Calendar, DayNumbers) {
    // Day 0 is 1 January of year 1. For 2000-01-01, 1999 years give 1999 * 365 = 729635 days plus
    // 499 - 19 + 4 = 484 leap days, which is 730119.
    const struct {
        D date;
        int64_t days;
    } cases[] = {
        {{1, 1, 1}, 0},
        {{2000, 1, 1}, 730119},
        {{2000, 3, 1}, 730179},
        {{1900, 3, 1}, 693654},
        {{2024, 2, 29}, 738944},
        {{2024, 2, 1}, 738916},
        {{2024, 1, 32}, 738916},   // day 32 of January is 1 February
        {{2023, 13, 1}, 738885},   // month 13 adds the whole year: 1 January 2024
        {{2024, 1, 1}, 738885},
        {{2023, 12, 32}, 738885},
        {{2024, 1, 0}, 738884},    // day 0 is the last of December
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilitiesFunc::getAbsDays(c.date), c.days) << c.date.year << '-' << c.date.month << '-' << c.date.day;
}

TEST(Calendar, DayNumbersAgreeWithTheStandardCalendarEveryDay) {
    using namespace std::chrono;
    // sys_days counts from 1970-01-01, so this day number shifts one scale onto the other. The
    // fixed numbers in DayNumbers pin the zero point itself.
    const int64_t epochDay = UtilitiesFunc::getAbsDays({1970, 1, 1});
    for (sys_days d = sys_days(year{1} / January / 1); d <= sys_days(year{2500} / December / 31); d += days{1}) {
        year_month_day ymd{d};
        D date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
        // ASSERT ends the test at the first wrong day, as a single slip could otherwise report
        // hundreds of thousands of failures.
        ASSERT_EQ(UtilitiesFunc::getAbsDays(date), epochDay + d.time_since_epoch().count())
            << date.year << '-' << date.month << '-' << date.day;
    }
}

TEST(Calendar, DifferencesAcrossMonthYearAndLeapDays) {
    // The result is to minus from, so reversed dates give a negative count. 1900 has no leap day
    // and 2000 has one, hence 1 and 2 days from 28 February to 1 March.
    const struct {
        D from, to;
        int64_t days;
    } cases[] = {
        {{2024, 2, 28}, {2024, 3, 1}, 2},
        {{2023, 2, 28}, {2023, 3, 1}, 1},
        {{1900, 2, 28}, {1900, 3, 1}, 1},
        {{2000, 2, 28}, {2000, 3, 1}, 2},
        {{2024, 1, 31}, {2024, 2, 1}, 1},
        {{2024, 4, 30}, {2024, 5, 1}, 1},
        {{2023, 12, 31}, {2024, 1, 1}, 1},
        {{2024, 3, 1}, {2024, 2, 28}, -2},
        {{2023, 1, 1}, {2024, 1, 1}, 365},
        {{2024, 1, 1}, {2025, 1, 1}, 366},
        {{2024, 3, 10}, {2024, 3, 10}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilitiesFunc::getDiffDays(c.from, c.to), c.days)
            << c.from.year << '-' << c.from.month << '-' << c.from.day << " to " << c.to.year << '-' << c.to.month
            << '-' << c.to.day;
}

TEST(Calendar, SecondNumbersAndDifferences) {
    // 730119 days * 86400 + 77400 seconds for 21:30 = 63082359000, which needs more than 32 bits.
    EXPECT_EQ(UtilitiesFunc::getAbsSeconds({2000, 1, 1, 21, 30, 0}), 63082359000);
    EXPECT_EQ(UtilitiesFunc::getAbsSeconds({1, 1, 1, 0, 0, 0}), 0);
    const struct {
        T from, to;
        int64_t seconds;
    } cases[] = {
        {{2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0}, 1},
        {{2024, 2, 28, 12, 0, 0}, {2024, 2, 29, 12, 0, 0}, 86400},
        {{2024, 2, 29, 23, 0, 0}, {2024, 3, 1, 1, 0, 0}, 7200},
        {{2024, 1, 1, 24, 0, 0}, {2024, 1, 2, 0, 0, 0}, 0},   // hour 24 counts onward
        {{2024, 1, 1, 0, 0, 90}, {2024, 1, 1, 0, 1, 30}, 0},
        {{2024, 1, 2, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, -86400},
        {{2024, 1, 31, 10, 0, 0}, {2024, 2, 1, 9, 30, 0}, 84600},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilitiesFunc::getDiffSeconds(c.from, c.to), c.seconds);
}

TEST_F(LocalClock, ReadingsComeFromTheWallClock) {
    zone("UTC0");
    at(1706695200123456);  // 2024-01-31 10:00:00.123456 UTC, a Wednesday
    EXPECT_EQ(UtilitiesFunc::getNowMillisecond(), 1706695200123);
    EXPECT_EQ(UtilitiesFunc::getNowSecond(), 1706695200);
    EXPECT_EQ(UtilitiesFunc::getNowWeekDay(), 3);
    // One microsecond short of the next second: both readings must cut, since rounding would give
    // 1706695201.
    at(1706695200999999);
    EXPECT_EQ(UtilitiesFunc::getNowMillisecond(), 1706695200999);
    EXPECT_EQ(UtilitiesFunc::getNowSecond(), 1706695200);
}

TEST_F(LocalClock, WeekdayAndLocalNowFollowTheZone) {
    zone(kEastern);
    at(int64_t(1706666400) * 1000000);  // 2024-01-31 02:00 UTC = 30 January 21:00 EST
    // In UTC it is already Wednesday, 3, so a 2 shows that the weekday is taken from local time.
    EXPECT_EQ(UtilitiesFunc::getNowWeekDay(), 2);
    std::tm now = UtilitiesFunc::getLocalNow();
    EXPECT_EQ(now.tm_mday, 30);
    EXPECT_EQ(now.tm_hour, 21);
}

TEST_F(LocalClock, CivilArithmeticIgnoresDaylightSaving) {
    zone(kEastern);
    const struct {
        int64_t unixSeconds;  // the first of two readings an hour apart
        int firstHour, secondHour;
        int64_t civilSeconds;
    } cases[] = {
        {1710052200, 1, 3, 7200},  // 2024-03-10 06:30 UTC: 01:30 EST, then 03:30 EDT
        {1730611800, 1, 1, 0},     // 2024-11-03 05:30 UTC: 01:30 EDT, then 01:30 EST
    };
    for (const auto& c : cases) {
        at(c.unixSeconds * 1000000);
        std::tm before = UtilitiesFunc::getLocalNow();
        at((c.unixSeconds + 3600) * 1000000);
        std::tm after = UtilitiesFunc::getLocalNow();
        EXPECT_EQ(before.tm_hour, c.firstHour);
        EXPECT_EQ(after.tm_hour, c.secondHour);
        EXPECT_EQ(before.tm_wday, 0);
        // One real hour passes in both cases. In March the fields go from 01:30 to 03:30 and
        // differ by 7200 seconds; in November 01:30 comes twice and they differ by 0.
        EXPECT_EQ(UtilitiesFunc::getDiffSeconds(civil(before), civil(after)), c.civilSeconds);
    }
}
