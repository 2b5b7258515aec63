// Clock readings through the engine's replaceable wall clock, and calendar
// arithmetic on plain records (no time zone, no daylight saving).
#include "engine/services.h"
#include "util/UtilitiesFunc.h"

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(int32_t year) { return (year % 400 == 0) || (year % 4 == 0 && year % 100 != 0); }

struct WallTime {
    int64_t seconds;
    int64_t micros;  // 0 ... 999999, as the system clock reports it
};

WallTime readWallClock() {
    int64_t now = engine::wallClock().nowMicroseconds();
    int64_t seconds = now / 1000000;
    int64_t micros = now % 1000000;
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    return {seconds, micros};
}

}  // namespace

int64_t UtilitiesFunc::getNowMillisecond() {
    WallTime t = readWallClock();
    return t.seconds * 1000 + t.micros / 1000;
}

int64_t UtilitiesFunc::getNowSecond() {
    WallTime t = readWallClock();
    return int64_t(double(t.seconds) + double(t.micros) * 0.000001);
}

int UtilitiesFunc::getNowWeekDay() { return getLocalNow().tm_wday; }

std::tm UtilitiesFunc::getLocalNow() { return engine::wallClock().localTime(getNowSecond()); }

int64_t UtilitiesFunc::getAbsDays(YmdDate date) {
    int64_t y = int64_t(date.year) - 1;
    // The year part wraps as 32-bit arithmetic would, without its undefined
    // overflow (only years far beyond any calendar get there).
    int64_t days = int32_t(uint32_t(365 * y + y / 4 - y / 100 + y / 400));
    // Month 13 still counts the whole year; later months are outside the
    // records' range and count no further.
    for (int32_t m = 1; m < date.month && m <= 12; ++m)
        days += (m == 2 && isLeapYear(date.year)) ? 29 : kMonthDays[m - 1];
    return days + int64_t(date.day) - 1;
}

int64_t UtilitiesFunc::getDiffDays(YmdDate from, YmdDate to) { return getAbsDays(to) - getAbsDays(from); }

int64_t UtilitiesFunc::getAbsSeconds(YmdhmsDate time) {
    int64_t days = getAbsDays({time.year, time.month, time.day});
    return days * 86400 + int64_t(time.hour) * 3600 + int64_t(time.minute) * 60 + int64_t(time.second);
}

int64_t UtilitiesFunc::getDiffSeconds(YmdhmsDate from, YmdhmsDate to) {
    return getAbsSeconds(to) - getAbsSeconds(from);
}
