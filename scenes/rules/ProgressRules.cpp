// The progress screen's arithmetic over plain values.
#include "scenes/ProgressRules.h"

#include <algorithm>
#include <set>

namespace {
// Floor division: days before 1970 and negative offsets stay on their day.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// Gives days since 1970-01-01 by the local clock. The offset must be added before dividing: 84600
// seconds is 23:30 on day 0, and an offset of 3600 moves it to day 1.
int64_t ProgressRules::localDay(int64_t unixSeconds, int32_t utcOffsetSeconds) {
    return floorDiv(unixSeconds + utcOffsetSeconds, 86400);
}

ProgressRules::Streaks ProgressRules::streaks(std::vector<int64_t> days, int64_t today) {
    std::sort(days.begin(), days.end());
    // Without this a day listed twice would reset the run, since it is not one more than the day
    // before it. Days 3, 4, 4, 5 give a longest streak of 3.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    Streaks s;
    int run = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        run = i > 0 && days[i] == days[i - 1] + 1 ? run + 1 : 1;
        s.longest = std::max(s.longest, run);
    }
    // The streak still stands while today has not been played yet.
    const std::set<int64_t> played(days.begin(), days.end());
    // With days 3, 4 and 5 played and today 6, counting starts at 5 and gives 3. If yesterday is
    // missing too, the current streak is 0.
    int64_t day = played.count(today) ? today : today - 1;
    while (played.count(day)) {
        ++s.current;
        --day;
    }
    return s;
}

std::vector<double> ProgressRules::bestSoFar(const std::vector<double>& values, bool lowerIsBetter) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values) {
        if (out.empty()) out.push_back(v);
        else out.push_back(lowerIsBetter ? std::min(out.back(), v) : std::max(out.back(), v));
    }
    return out;
}

std::vector<double> ProgressRules::runningMedian(const std::vector<double>& values, size_t window) {
    // An empty window would have no middle value to read; a window of 1 returns the values
    // unchanged.
    if (window == 0) window = 1;
    std::vector<double> out;
    out.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The window reaches back from the current value and is shorter at the start. With a
        // window of 3, the values 1, 9, 2, 4 give 1, 5, 2, 4. Comparing first keeps the unsigned
        // subtraction from wrapping.
        const size_t from = i + 1 > window ? i + 1 - window : 0;
        std::vector<double> last(values.begin() + long(from), values.begin() + long(i) + 1);
        std::sort(last.begin(), last.end());
        const size_t n = last.size();
        out.push_back(n % 2 ? last[n / 2] : (last[n / 2 - 1] + last[n / 2]) / 2);
    }
    return out;
}

int64_t ProgressRules::rangeStart(Range range, int64_t today, int64_t firstDayPlayed) {
    switch (range) {
    // Today is included, so the ranges cover 30 and 365 days.
    case Range::LastMonth: return today - 29;
    case Range::LastYear: return today - 364;
    case Range::Everything: break;
    }
    return std::min(firstDayPlayed, today);
}

// Sunday is 0 and Saturday 6. The remainder of a negative day is negative in C++, hence the added
// 7: day -1 gives 3, a Wednesday.
int ProgressRules::weekday(int64_t day) {
    // 1970-01-01 was a Thursday.
    return int(((day % 7) + 7 + 4) % 7);
}

std::vector<ProgressRules::CalendarDay> ProgressRules::calendar(const std::vector<int64_t>& daysPlayed,
                                                                 int64_t today, int weeks) {
    const std::set<int64_t> played(daysPlayed.begin(), daysPlayed.end());
    std::vector<CalendarDay> out;
    if (weeks <= 0) return out;
    const int64_t lastSunday = today - weekday(today);
    const int64_t first = lastSunday - 7 * int64_t(weeks - 1);
    // Whole weeks from Sunday, ending with the current one. If today is a Wednesday, two weeks
    // give 14 days, the last three marked as still to come.
    for (int64_t day = first; day < lastSunday + 7; ++day) out.push_back({day, played.count(day) > 0, day > today});
    return out;
}

ProgressRules::Date ProgressRules::date(int64_t day) {
    // Days to civil date by eras of 400 years, which repeat exactly.
    const int64_t z = day + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Years are counted from 1 March here, which puts the leap day last. Day 0 gives year 369 of
    // era 4, day 306 of that year, and month index 10, which is January.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year begun before them, so they add one: 369 + 1600
    // + 1 is 1970.
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

double ProgressRules::timeShare(int64_t unixSeconds, int32_t utcOffsetSeconds, int64_t first, int64_t last) {
    const double span = double(std::max<int64_t>(last - first + 1, 1)) * 86400;
    // Local midnight opening the first day gives 0 and the end of the last day gives 1; noon on a
    // single day gives 0.5. Times outside the range fall outside 0 to 1, as nothing clamps them.
    return double(unixSeconds + utcOffsetSeconds - first * 86400) / span;
}

ProgressRules::Span ProgressRules::valueSpan(const std::vector<double>& values) {
    if (values.empty()) return {-1, 1};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // Equal values would leave a span of no width, so 5 alone becomes 4 to 6.
    if (*lo == *hi) return {*lo - 1, *hi + 1};
    return {*lo, *hi};
}

long ProgressRules::bestIndex(const std::vector<double>& values, bool lowerIsBetter) {
    long best = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (best < 0 || (lowerIsBetter ? values[i] < values[size_t(best)] : values[i] > values[size_t(best)]))
            best = long(i);
    return best;
}
