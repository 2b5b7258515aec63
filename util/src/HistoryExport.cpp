// The export's formatting: pure, so the desktop's --history and the page's
// download write the same bytes for the same runs.
#include "util/HistoryExport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// This order must match the cells that the row loop in formatHistory writes one by one, since
// nothing ties a name to its cell. The JSON branch spells the same names itself, so a new or
// renamed column has to be changed in three places.
constexpr const char* kColumns[] = {"mode", "value", "shown", "ended", "duration", "seeded", "version"};

// Shortest text that reads back as the same double; "" where JSON and a
// spreadsheet have no number.
std::string number(double v) {
    if (!std::isfinite(v)) return "";
    // The fewest digits that read back as the same double (the page's
    // library has no std::to_chars for doubles). The program keeps the C
    // locale, so the point is always a point.
    char buf[32];
    // Seventeen significant digits always identify a double, so the loop ends with an exact text
    // even without a break. 0.1 stops at 15 digits as "0.1"; 0.1 + 0.2 needs all 17 and gives
    // "0.30000000000000004".
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Rounds to whole milliseconds before printing: 12.34567 becomes 12346 / 1000 and prints as
// "12.346". A finite input so large that the product overflows still gives "", because number()
// tests again.
std::string milliseconds(double seconds) {
    if (!std::isfinite(seconds)) return "";
    return number(std::round(seconds * 1000) / 1000);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(int64_t days, int64_t& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01. With years that start in March the leap day comes last, so month
    // lengths need no leap-year case. Day 0 of 1970 gives era 4, yoe 369, doy 306 and mp 10, hence
    // January 1 of 369 + 1600 + 1 = 1970.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down; day -1
    // lands in era -1 with doe 146096, never a negative doe.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they add one.
    y = int64_t(yoe) + era * 400 + (m <= 2);
}

// A byte sequence that is not UTF-8 is written as U+FFFD, so the JSON parses.
void appendUtf8(std::string& out, const std::string& s, size_t& i) {
    const unsigned char c = s[i];
    // The lead byte gives the length; 0 marks a stray continuation byte or an impossible lead. The
    // size test on the next line keeps the loop from reading past the end.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool ok = len != 0 && i + len <= s.size();
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    for (size_t k = 1; ok && k < len; ++k) {
        const unsigned char cc = s[i + k];
        ok = (cc & 0xc0) == 0x80;
        cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and beyond U+10FFFF are not UTF-8 either.
    ok = ok && !(len == 2 && cp < 0x80) && !(len == 3 && cp < 0x800) && !(len == 4 && cp < 0x10000) &&
         !(cp >= 0xd800 && cp <= 0xdfff) && cp <= 0x10ffff;
    if (!ok) {
        out += "\xef\xbf\xbd";
        // Only one byte is skipped, so a valid character right after a broken sequence survives:
        // E2 82 41 gives two U+FFFD and then "A".
        ++i;
        return;
    }
    out.append(s, i, len);
    i += len;
}

void jsonString(std::string& out, const std::string& s) {
    out += '"';
    // No step in the loop header: each branch advances i itself, appendUtf8 by a whole character.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else {
            appendUtf8(out, s, i);
        }
    }
    out += '"';
}

// Quotes only when needed, doubling inner quotes: a"b becomes "a""b".
void csvField(std::string& out, const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void tsvField(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            // The backslash is escaped too, so a real tab and a typed backslash followed by t stay
            // distinguishable.
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

}  // namespace

std::optional<HistoryFormat> parseHistoryFormat(const std::string& name) {
    if (name == "csv") return HistoryFormat::Csv;
    if (name == "tsv") return HistoryFormat::Tsv;
    if (name == "json") return HistoryFormat::Json;
    return std::nullopt;
}

std::string isoLocalTime(int64_t unixSeconds, int32_t utcOffsetSeconds) {
    int64_t local = 0;
    // A sum outside 64 bits has no date and gives an empty text.
    if (__builtin_add_overflow(unixSeconds, int64_t(utcOffsetSeconds), &local)) return "";
    int64_t days = local / 86400, secs = local % 86400;
    // Times before 1970 leave a negative remainder: -1 becomes 86399 seconds of day -1,
    // 1969-12-31T23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civil(days, y, m, d);
    // Widened before taking the magnitude, so even the lowest 32-bit offset has one; the sign is
    // printed separately, and -12600 gives -03:30.
    const int64_t off = std::llabs(int64_t(utcOffsetSeconds));
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(y), m,
                          d, int(secs / 3600), int(secs / 60 % 60), int(secs % 60), utcOffsetSeconds < 0 ? '-' : '+',
                          int(off / 3600), int(off / 60 % 60));
    std::string out(buf, size_t(n));
    // An offset of whole minutes is the rule; a historical one keeps its seconds.
    if (off % 60) {
        std::snprintf(buf, sizeof buf, ":%02d", int(off % 60));
        out += buf;
    }
    return out;
}

std::string formatHistory(const std::vector<engine::RunRecord>& runs, HistoryFormat format) {
    std::string out;
    out.reserve(64 + runs.size() * 96);
    if (format == HistoryFormat::Json) {
        // No runs gives "[]" and a newline, still a valid array.
        out += runs.empty() ? "[" : "[\n";
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto& r = runs[i];
            const std::string value = number(r.value), duration = milliseconds(r.duration);
            out += "  {\"mode\": ";
            jsonString(out, r.mode);
            out += ", \"value\": ";
            // A value without a number is null here but an empty cell in the tables.
            out += value.empty() ? "null" : value;
            out += ", \"shown\": ";
            jsonString(out, r.shown);
            out += ", \"ended\": ";
            jsonString(out, isoLocalTime(r.endedAt, r.utcOffset));
            out += ", \"duration\": ";
            out += duration.empty() ? "null" : duration;
            out += ", \"seeded\": ";
            out += r.seeded ? "true" : "false";
            out += ", \"version\": ";
            jsonString(out, r.version);
            out += i + 1 < runs.size() ? "},\n" : "}\n";
        }
        out += "]\n";
        return out;
    }
    const bool csv = format == HistoryFormat::Csv;
    const char sep = csv ? ',' : '\t';
    const char* eol = csv ? "\r\n" : "\n";
    auto field = csv ? csvField : tsvField;
    for (const char* c : kColumns) {
        // Compares pointers, not text: only the first element skips the separator.
        if (c != kColumns[0]) out += sep;
        out += c;
    }
    out += eol;
    for (const auto& r : runs) {
        field(out, r.mode);
        out += sep;
        // Numbers, times and booleans contain no separator, quote or line break, so they bypass
        // field().
        out += number(r.value);
        out += sep;
        field(out, r.shown);
        out += sep;
        out += isoLocalTime(r.endedAt, r.utcOffset);
        out += sep;
        out += milliseconds(r.duration);
        out += sep;
        out += r.seeded ? "true" : "false";
        out += sep;
        field(out, r.version);
        out += eol;
    }
    return out;
}
