// The reminders listing of the desktop program.
#include "app/ReminderList.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/desktop_host.h"
#include "platform/text_encoding.h"

namespace {

std::string hexByte(unsigned char c) {
    // Backslash, x, two digits and the terminator fill the five bytes exactly: 0x1b gives \x1b.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

std::string dueText(int64_t due) {
    std::time_t t = std::time_t(due);
    std::tm local{};
    // The round trip catches a value that time_t cannot hold. The year is checked in local time,
    // so a due of 0 counts as invalid in a zone behind UTC, and the upper bound keeps %Y at four
    // digits.
    if (int64_t(t) != due || !localtime_r(&t, &local) || local.tm_year + 1900 < 1970 || local.tm_year + 1900 > 9999)
        return "invalid date        ";  // as wide as a date, so the ids stay in line
    char when[64];
    std::strftime(when, sizeof when, "%a %Y-%m-%d %H:%M", &local);
    return when;
}

}  // namespace

std::string escapeForTerminal(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t n = platform::utf8SequenceLength(text, i);
            // U+0080..U+009F are controls too: C2 80..C2 9F.
            if (n == 0 || (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)) {
                // A length of 0 still escapes and skips one byte, so the loop always moves on. C2
                // 9B, with a length of 2, comes out as \xc2\x9b.
                for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) out += hexByte(static_cast<unsigned char>(text[i + k]));
                i += std::max<size_t>(n, 1);
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // Doubled, so that a backslash followed by n in a message can be told from an escaped
        // newline.
        case '\\': out += "\\\\"; break;
        default: out += (c < 0x20 || c == 0x7f) ? hexByte(c) : std::string(1, char(c)); break;
        }
        ++i;
    }
    return out;
}

std::string formatReminderList(std::vector<platform::DesktopReminder> reminders, bool timersReachable) {
    if (reminders.empty()) return "No reminders are scheduled.\n";
    // The vector is the function's own, so sorting leaves the caller's order alone; reminders due
    // in the same second keep the order they came in.
    std::stable_sort(reminders.begin(), reminders.end(),
                     [](const auto& a, const auto& b) { return a.dueUnixSeconds < b.dueUnixSeconds; });
    std::string out;
    for (const auto& r : reminders) {
        char id[16];
        // Padded to three places, so messages line up for ids up to 999; the buffer has room for
        // the longest 32-bit int.
        std::snprintf(id, sizeof id, "#%-3d", r.id);
        out += dueText(r.dueUnixSeconds) + "  " + id + " " + escapeForTerminal(r.message);
        if (!platform::timerCalendarHolds(r.dueUnixSeconds))
            out += "  (not scheduled: systemd timers end with " + std::to_string(platform::kLastTimerYear) + ")";
        out += "\n";
    }
    if (!timersReachable)
        out += "No user systemd answers (systemctl --user): these reminders are kept in the file but will not be shown.\n";
    return out;
}
