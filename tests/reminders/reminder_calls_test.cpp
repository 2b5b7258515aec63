// The reminders as the Java side receives them: the six day reminders at
// every launch until a weekly choice exists, the weekly reminders after it,
// and their delays from the device's local time (zones, daylight saving).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/desktop_host.h"
#include "platform/java_side.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesFunc.h"

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// "cancel KEY id" and "set KEY delay id", in call order; messages left out.
std::vector<std::string> reminderCalls(harness::RecordingJavaSide& java) {
    std::vector<std::string> out;
    for (const auto& c : java.calls()) {
        if (c.method == "cancelLocalNotification") out.push_back("cancel " + c.args[0] + " " + c.args[1]);
        if (c.method == "showLocalNotification")
            out.push_back("set " + c.args[1] + " " + c.args[2] + " " + c.args[3]);
    }
    return out;
}

const std::vector<std::string> kDayCancels = {
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_1 1",   "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_2 2",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_4 4",   "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_8 8",
    "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_16 16", "cancel NOTIKEY_TOLVANE_BRINDLECAP_DAY_32 32",
};
const std::vector<std::string> kDaySets = {
    "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_1 86400 1",      "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_2 172800 2",
    "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_4 345600 4",     "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_8 691200 8",
    "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_16 1382400 16", "set NOTIKEY_TOLVANE_BRINDLECAP_DAY_32 2764800 32",
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Reminders : public ::testing::Test {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
    void TearDown() override { resetLocalizedStringsForTests(); }
    ScopedTimeZone utc_{"UTC"};
};

harness::HarnessOptions unlaunched() {
    harness::HarnessOptions o;
    o.launch = false;
    return o;
}

void storeWeeklyChoice(const char* pattern, int hour, int minute) {
    SaveData::saveBool(kKeyNotificationSet, true);
    SaveData::saveString(kKeyNotificationWeek, pattern);
    SaveData::saveInt(kKeyNotificationHour, hour);
    SaveData::saveInt(kKeyNotificationMinute, minute);
}

}  // namespace

TEST_F(Reminders, FirstLaunchCancelsThenSetsTheSixDayReminders) {
    harness::Harness h;
    EXPECT_EQ(reminderCalls(h.java()), concat(kDayCancels, kDaySets));
    for (const auto& c : h.java().callsTo("showLocalNotification")) EXPECT_FALSE(c.args[0].empty());
}

TEST_F(Reminders, EveryLaunchInDayModeCountsFromThatLaunch) {
    harness::Harness h(unlaunched());
    platform::setJavaSide(platform::makeDesktopHost(h.dataDir()));
    const int64_t first = h.clock().nowMicroseconds() / 1000000;
    h.launch();
    h.clock().advance(3 * 86400 + 5000);
    const int64_t second = h.clock().nowMicroseconds() / 1000000;
    // A new process: nothing of the first run's scenes is left.
    engine::Director::instance().reset();
    h.launch();

    auto reminders = platform::readDesktopReminders(h.dataDir());
    std::vector<std::pair<int, int64_t>> due;
    for (const auto& r : reminders) due.push_back({r.id, r.dueUnixSeconds - second});
    const std::vector<std::pair<int, int64_t>> expected = {
        {1, 86400}, {2, 172800}, {4, 345600}, {8, 691200}, {16, 1382400}, {32, 2764800}};
    EXPECT_EQ(due, expected) << "the first launch was at " << first;
}

TEST_F(Reminders, LaunchAfterAConfirmedChoiceRefreshesOnlyTheWeeklyOnes) {
    harness::Harness h(unlaunched());
    storeWeeklyChoice("0111110", 21, 30);
    h.launch();  // Wednesday 31 January 2024, 10:00
    EXPECT_EQ(reminderCalls(h.java()), (std::vector<std::string>{
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 100",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 101",
                                           "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_1 473400 101",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 102",
                                           "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_2 559800 102",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 103",
                                           "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 41400 103",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 104",
                                           "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 127800 104",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_5 105",
                                           "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_5 214200 105",
                                           "cancel NOTIKEY_TOLVANE_BRINDLECAP_WEEK_6 106",
                                       }));
}

namespace {

struct ZoneCase {
    const char* name;
    const char* zone;
    int64_t unixNow;
    const char* pattern;
    int hour, minute;
    std::vector<std::string> sets;
};

// Delays are differences of civil times by design: across a clock change
// the reminder is still asked for at the chosen wall-clock time's distance
// as if the day had 24 hours.
const ZoneCase kZoneCases[] = {
    // Saturday 9 March 2024 22:00 EST; clocks go forward at 02:00 on Sunday.
    {"SpringForward", "America/New_York", 1710039600, "1000001", 21, 30,
     {"set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 84600 100", "set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_6 603000 106"}},
    // Saturday 2 November 2024 22:00 EDT; clocks go back at 02:00 on Sunday.
    {"FallBack", "America/New_York", 1730599200, "1000000", 21, 30,
     {"set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_0 84600 100"}},
    // 20:00 UTC on Wednesday is already 05:00 on Thursday in Tokyo.
    {"LocalWeekdayNotUtc", "Asia/Tokyo", 1706731200, "0000100", 21, 30,
     {"set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_4 59400 104"}},
    // A hand-edited store: hour 2147483647 is the last hour, Wednesday 23:30.
    {"StoredHourPastTheDayWouldSetAReminderYearsAway", "UTC", 1706695200, "0001000", INT_MAX, 30,
     {"set NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3 48600 103"}},
};

class ReminderZones : public ::testing::TestWithParam<ZoneCase> {};

}  // namespace

TEST_P(ReminderZones, WeeklyDelaysFollowTheLocalCivilTime) {
    const ZoneCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    harness::HarnessOptions o;
    o.launch = false;
    o.clockStart = c.unixNow;
    harness::Harness h(o);
    storeWeeklyChoice(c.pattern, c.hour, c.minute);
    UtilitiesFunc::setNotificationWeeds();
    std::vector<std::string> sets;
    for (const auto& s : reminderCalls(h.java()))
        if (s.rfind("set ", 0) == 0) sets.push_back(s);
    EXPECT_EQ(sets, c.sets);
    EXPECT_EQ(h.java().count("cancelLocalNotification"), 7u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReminderZones, ::testing::ValuesIn(kZoneCases),
                         [](const auto& info) { return std::string(info.param.name); });
