// Bringing the stored reminder choice into range.
#include "util/StoredReminderTime.h"

#include <algorithm>

#include "util/SaveData.h"

// A short week pattern is padded with '0' and a long one cut to seven characters: "011" becomes
// "0110000". Hour 24 becomes 23, minute -5 becomes 0.
StoredReminderTime StoredReminderTime::inRange(std::string weekFlags, int hour, int minute) {
    weekFlags.resize(7, '0');
    return {std::move(weekFlags), std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)};
}

StoredReminderTime StoredReminderTime::load() {
    return inRange(SaveData::loadString(kKeyNotificationWeek), SaveData::loadInt(kKeyNotificationHour),
                   SaveData::loadInt(kKeyNotificationMinute));
}
