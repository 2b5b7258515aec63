// What the progress screen shows of a history of runs, as plain functions
// over values: the local day a run ended on, the streaks of days played, the
// best so far and a running median along a game's runs, the span a range
// covers, and the calendar of the last weeks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ProgressRules {
public:
    // Days since 1970-01-01 in the calendar of the place the moment was
    // lived in: each run keeps the UTC offset it ended under, so a run
    // stays on its day across time-zone and daylight-saving changes.
    static int64_t localDay(int64_t unixSeconds, int32_t utcOffsetSeconds);

    struct Streaks {
        int current = 0;  // days in a row up to today, or up to yesterday while today is unplayed
        int longest = 0;
    };
    // `days`: local days on which runs ended (any order, repeats allowed).
    static Streaks streaks(std::vector<int64_t> days, int64_t today);

    // After each run, the best so far (higher is better, or lower for times).
    static std::vector<double> bestSoFar(const std::vector<double>& values, bool lowerIsBetter);
    // After each run, the median of the last `window` runs (of all so far
    // while there are fewer); window 0 counts as 1.
    static std::vector<double> runningMedian(const std::vector<double>& values, size_t window);

    enum class Range { LastMonth, LastYear, Everything };
    // The first local day a range shows: the last 30 or 365 days with
    // today, or the first day played for everything.
    static int64_t rangeStart(Range range, int64_t today, int64_t firstDayPlayed);

    struct CalendarDay {
        int64_t day;
        bool played;
        bool future;  // after today, in the current week's row
    };
    // `weeks` rows of seven days, Sunday first, the last row holding today;
    // oldest first.
    static std::vector<CalendarDay> calendar(const std::vector<int64_t>& daysPlayed, int64_t today, int weeks);
    // 0 = Sunday.
    static int weekday(int64_t day);

    struct Date {
        int year, month, day;  // month and day from 1
    };
    // The calendar date of a local day (proleptic Gregorian).
    static Date date(int64_t day);

    // Where a moment falls across the local days first ... last (both
    // whole), from 0 at the first day's midnight to 1 at the end of the last.
    static double timeShare(int64_t unixSeconds, int32_t utcOffsetSeconds, int64_t first, int64_t last);

    struct Span {
        double low, high;
    };
    // The values a plot's height covers: their least and greatest, widened
    // by one either side when they are all one value (or there are none).
    static Span valueSpan(const std::vector<double>& values);

    // The first run that reached the best of all, or -1 when there are none.
    static long bestIndex(const std::vector<double>& values, bool lowerIsBetter);
};
