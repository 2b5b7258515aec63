// Reads and writes the desktop reminders file. Lines are
// id TAB key TAB due-unix-seconds TAB message, with backslash, tab, CR and
// LF escaped inside the text fields.
#include "desktop_reminders.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "atomic_file.h"

namespace platform {

namespace {

// Turns a list of reminders into escaped, tab-separated text and back, and keeps that text in one
// file under the data directory. Writing formats the whole list and replaces the file; reading
// parses line by line, drops what it cannot read and sorts by id. escape and unescape must stay
// inverses, because the parser splits on raw newlines and tabs before it unescapes anything. A
// failed read and a file without usable lines both give an empty list.
constexpr const char* kFileName = "reminders.tsv";
// Far more than the thirteen reminders the game sets ever take.
constexpr size_t kMaxFileBytes = 1u << 20;
// Starts with '#' so that parseReminders skips it, and ends in a newline so that the first
// reminder gets a line of its own.
constexpr const char* kHeader = "# brindlecap reminders: id, key, due (unix seconds), message\n";

std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            // The backslash itself must be escaped, or a message holding a backslash followed by t
            // would come back as a tab.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing after it to decode and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        // Any other escaped character stands for itself, which is also how a doubled backslash
        // becomes one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

template <class Int>
bool parseInt(const std::string& s, Int& value) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Comparing `end` refuses trailing text, so "12x" fails instead of reading as 12; a number too
    // large for Int fails through `ec`.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool parseLine(const std::string& line, DesktopReminder& r) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // Empty fields are kept: an id, an empty key, a time and an empty message still make four.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 4) return false;
    if (!parseInt(fields[0], r.id) || !parseInt(fields[2], r.dueUnixSeconds)) return false;
    r.key = unescape(fields[1]);
    r.message = unescape(fields[3]);
    return true;
}

}  // namespace

std::string desktopRemindersPath(const std::string& dataDir) { return dataDir + "/" + kFileName; }

std::vector<DesktopReminder> parseReminders(const std::string& text) {
    std::vector<DesktopReminder> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        DesktopReminder r;
        if (parseLine(line, r)) out.push_back(std::move(r));
    }
    // Stable, so lines sharing an id keep their order in the file.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

std::string formatReminders(const std::vector<DesktopReminder>& reminders) {
    std::string bytes = kHeader;
    for (const auto& r : reminders) {
        bytes += std::to_string(r.id) + '\t' + escape(r.key) + '\t' + std::to_string(r.dueUnixSeconds) + '\t' +
                 escape(r.message) + '\n';
    }
    return bytes;
}

std::vector<DesktopReminder> readDesktopReminders(const std::string& dataDir) {
    std::string bytes;
    if (!readWholeFile(desktopRemindersPath(dataDir), bytes, kMaxFileBytes)) return {};
    return parseReminders(bytes);
}

bool writeDesktopReminders(const std::string& dataDir, const std::vector<DesktopReminder>& reminders) {
    return writeFileAtomically(desktopRemindersPath(dataDir), formatReminders(reminders));
}

}  // namespace platform
