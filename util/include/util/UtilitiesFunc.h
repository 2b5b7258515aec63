// Helpers every screen draws on: random numbers through the one random
// source, the clock and calendar arithmetic, small text helpers, sound gated
// by the caller's switch, the share address and the rate check.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class UtilitiesFunc {
public:
    UtilitiesFunc() = delete;

    // Plain records, not normalised: day 32 of January counts as 1 February.
    struct YmdDate {
        int32_t year;
        int32_t month;
        int32_t day;
    };
    struct YmdhmsDate {
        int32_t year;
        int32_t month;
        int32_t day;
        int32_t hour;
        int32_t minute;
        int32_t second;
    };

    // Bounds in either order, both included; one draw per call.
    static int iRandom(int a, int b);
    static int64_t lRandom(int64_t a, int64_t b);
    // A multiple of 0.0001 between the bounds (cut toward zero to 0.0001).
    static float fRandom(float a, float b);
    // 0 ... count - 1 without except; needs at least one candidate.
    static int getOtherIndex(int except, int count);

    static int64_t getNowMillisecond();
    static int64_t getNowSecond();
    static int getNowWeekDay();  // local, 0 = Sunday
    static std::tm getLocalNow();
    // Proleptic Gregorian, no time zone: 1 January of year 1 is day 0.
    static int64_t getAbsDays(YmdDate date);
    static int64_t getDiffDays(YmdDate from, YmdDate to);
    static int64_t getAbsSeconds(YmdhmsDate time);
    static int64_t getDiffSeconds(YmdhmsDate from, YmdhmsDate to);

    static int charToInt(char c);
    static std::string intToString(int n);
    static bool compareString(std::string a, std::string b);
    // Every delimiter ends a piece; "12." gives "12" and "".
    static std::vector<std::string> split(std::string text, std::string delimiter);
    // "a,b" gives "a" and "b"; "a," gives only "a"; "" gives nothing.
    static std::vector<std::string> split(const std::string& text, char separator);

    static void playBgm(const std::string& file, bool enabled);
    static void stopBgm(bool enabled);
    static void playSe(const std::string& file, bool enabled);
    static std::string getShareUrl();
    static bool checkSaveRate();

    // --- reminders (UtilitiesFuncReminders.cpp) ---
    // One reminder text drawn from the six messages, quoting the stored records.
    // Reminder message `index` (0 to 5) with the records stored now; the plain
    // messages fall back to their key when plainFallbackIsKey, else to "".
    static std::string getNotificationText(int index, bool plainFallbackIsKey);
    static std::string getNotificationMessage();
    static void setNotificationDays();
    static void cancelNotificationDays();
    // Cancels the seven weekly reminders, then sets those of the stored pattern.
    static void setNotificationWeeds();

    struct DayReminder {
        const char* key;
        int id;
        int delaySeconds;
    };
    // The six day reminders, 1 to 32 days, in the order they are set.
    static const std::vector<DayReminder>& getDayReminders();

    struct WeeklyReminder {
        int weekday;  // 0 = Sunday
        std::string key;
        int id;
        bool set;          // false: only cancelled
        int delaySeconds;  // from now, when set
    };
    // The seven weekly reminders, Sunday first, for a local time `now` on
    // `weekday`; delays are differences of civil times.
    static std::vector<WeeklyReminder> planWeeklyReminders(const YmdhmsDate& now, int weekday,
                                                           const std::string& pattern, int hour,
                                                           int minute);
};
