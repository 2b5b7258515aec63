// Reminder scheduling: the six day reminders, the weekly reminders from the
// stored week pattern and time, and the message each one carries. The Java
// side posts and cancels them; this file only decides what to ask for.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/services.h"
#include "platform/NativeController.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/StoredReminderTime.h"
#include "util/UtilitiesFunc.h"

namespace {

constexpr int kWeekDays = 7;

std::string weeklyKey(int weekday) {
    char key[64];
    std::snprintf(key, sizeof key, "NOTIKEY_TOLVANE_BRINDLECAP_WEEK_%d", weekday);
    return key;
}

// Only absurd stored hours or minutes get outside an int; they must not
// wrap round into a plausible-looking delay.
int toIntSeconds(int64_t seconds) {
    return int(std::clamp<int64_t>(seconds, INT_MIN, INT_MAX));
}

UtilitiesFunc::YmdhmsDate toYmdhms(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

std::string UtilitiesFunc::getNotificationText(int index, bool plainFallbackIsKey) {
    // The plain messages fall back to the key in a reminder, to nothing on screen.
    auto plain = [&](const char* key) { return std::string(LocalizedString(key, plainFallbackIsKey ? key : "")); };
    switch (index) {
        case 0: return plain("NotificationMessage01");
        case 1: return plain("NotificationMessage02");
        case 2:
            return LocalizedFormat("NotificationMessage03", "NotificationMessage03", "i",
                                   SaveData::loadInt(kKeyOBestLevel));
        case 3: {
            // Launch sets the reminders before the menu writes the first-launch
            // values, and no run takes 0.00 s: 0 is the absent time.
            const int stored = SaveData::loadInt(kKeyPBestTime);
            const int time = stored == 0 ? kFirstLaunchBestTime : stored;
            return LocalizedFormat("NotificationMessage04", "NotificationMessage04", "ii", time / 100,
                                   time % 100);
        }
        case 4:
            return LocalizedFormat("NotificationMessage05", "NotificationMessage05", "i",
                                   SaveData::loadInt(kKeyMBestScore));
        case 5: return plain("NotificationMessage06");
        default: return "";
    }
}

std::string UtilitiesFunc::getNotificationMessage() { return getNotificationText(int(engine::random32() % 6), true); }

const std::vector<UtilitiesFunc::DayReminder>& UtilitiesFunc::getDayReminders() {
    static const std::vector<DayReminder> reminders = {
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 1, 86400},
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_2", 2, 172800},
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_4", 4, 345600},
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_8", 8, 691200},
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_16", 16, 1382400},
        {"NOTIKEY_TOLVANE_BRINDLECAP_DAY_32", 32, 2764800},
    };
    return reminders;
}

void UtilitiesFunc::setNotificationDays() {
    for (const auto& r : getDayReminders()) {
        const std::string message = getNotificationMessage();
        NativeController::setNotification(message.c_str(), r.key, r.delaySeconds, r.id);
    }
}

void UtilitiesFunc::cancelNotificationDays() {
    for (const auto& r : getDayReminders()) NativeController::cancelNotification(r.key, r.id);
}

std::vector<UtilitiesFunc::WeeklyReminder> UtilitiesFunc::planWeeklyReminders(
    const YmdhmsDate& now, int weekday, const std::string& pattern, int hour, int minute) {
    std::vector<WeeklyReminder> plan;
    plan.reserve(kWeekDays);
    for (int n = 0; n < kWeekDays; ++n) {
        WeeklyReminder r{n, weeklyKey(n), 100 + n, false, 0};
        // Missing characters of a short pattern read as '0'; only '1' turns a day on.
        if (n < int(pattern.size()) && pattern[size_t(n)] == '1') {
            // A proper modulo, so a weekday outside 0 ... 6 still gives 0 ... 6 days.
            const int offset = ((n - weekday) % kWeekDays + kWeekDays) % kWeekDays;
            YmdhmsDate target{now.year, now.month, now.day + offset, hour, minute, 0};
            int64_t delay = getDiffSeconds(now, target);
            // Today's time has passed: the same weekday next week. Exactly now stays.
            if (delay < 0) {
                target.day += kWeekDays;
                delay = getDiffSeconds(now, target);
            }
            r.set = true;
            r.delaySeconds = toIntSeconds(delay);
        }
        plan.push_back(std::move(r));
    }
    return plan;
}

void UtilitiesFunc::setNotificationWeeds() {
    const std::tm local = getLocalNow();
    const StoredReminderTime stored = StoredReminderTime::load();
    for (const auto& r :
         planWeeklyReminders(toYmdhms(local), local.tm_wday, stored.weekFlags, stored.hour, stored.minute)) {
        NativeController::cancelNotification(r.key.c_str(), r.id);
        if (!r.set) continue;
        const std::string message = getNotificationMessage();
        NativeController::setNotification(message.c_str(), r.key.c_str(), r.delaySeconds, r.id);
    }
}
