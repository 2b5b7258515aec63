// The writes the soak child repeats, and the value each one stores at a
// given iteration, shared by the child and the driver that checks them.
#pragma once

#include <string>

#include "util/SaveData.h"

namespace soak {

enum class Kind { Int, Bool, String };

struct Write {
    const char* name;  // the word the child prints
    const char* key;
    Kind kind;
};

// The three commit keys are written by one commit; they share its name.
inline constexpr Write kWrites[] = {
    {"order", kKeyOBestLevel, Kind::Int},
    {"position", kKeyPBestTime, Kind::Int},
    {"matrix", kKeyMBestScore, Kind::Int},
    {"bgm", kKeyPlayBgm, Kind::Bool},
    {"se", kKeyPlaySe, Kind::Bool},
    {"commit", kKeyNotificationWeek, Kind::String},
    {"commit", kKeyNotificationHour, Kind::Int},
    {"commit", kKeyNotificationMinute, Kind::Int},
};

inline std::string weekFlags(long i) {
    std::string flags(7, '0');
    for (int d = 0; d < 7; ++d)
        if ((i >> d) & 1) flags[size_t(d)] = '1';
    return flags;
}

// What key holds after the write of iteration i, as text.
inline std::string valueAt(const std::string& key, long i) {
    if (key == kKeyPlayBgm) return i % 2 == 0 ? "1" : "0";
    if (key == kKeyPlaySe) return i % 3 == 0 ? "1" : "0";
    if (key == kKeyNotificationWeek) return weekFlags(i);
    if (key == kKeyNotificationHour) return std::to_string(i % 24);
    if (key == kKeyNotificationMinute) return std::to_string(i % 60);
    if (key == kKeyPBestTime) return std::to_string(100000 - i);
    return std::to_string(i);
}

}  // namespace soak
