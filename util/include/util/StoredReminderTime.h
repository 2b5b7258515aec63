// The weekly reminder choice as read back from the store, brought into the
// range players can set: the store is a file anyone may edit, and an hour
// of 2147483647 must not reach arithmetic that assumes 0 to 23.
#pragma once

#include <string>

struct StoredReminderTime {
    std::string weekFlags;  // seven characters, Sunday first; missing days '0'
    int hour = 0;           // 0 ... 23
    int minute = 0;         // 0 ... 59

    // From UDKEY_NOTIFICATION_WEEK, _HOUR and _MINUTE: out-of-range numbers
    // are clamped to the nearest value in range, the pattern is padded with
    // '0' or cut to seven. Values in range (odd minutes included) are kept.
    static StoredReminderTime load();
    static StoredReminderTime inRange(std::string weekFlags, int hour, int minute);
};
