// Reads the page's query string through the desktop's option parser.
#include "page_options.h"

#include <cctype>

#include "app/CommandLine.h"

namespace {

// Turns a query string into a PageOptions, one key=value pair at a time. Pairs are cut out first
// and decoded afterwards; seed and lang then go through parseCommandLine, while feed is checked
// here against the loopback hosts. A refused value adds a line to problems, made printable by
// printableValue, and the loop goes on with the next pair. No state is kept between calls.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Form decoding: '+' is a space, %XX a byte; a broken escape stays as it is.
std::string decode(const std::string& s) {
    std::string out;
    // A single pass, so decoded output is not decoded again: %2541 becomes %41. %4a gives 4 * 16 +
    // 10 = 74, the letter J.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// http://127.0.0.1:PORT/…, http://localhost:PORT/… or http://[::1]:PORT/…
bool isLoopbackAddress(const std::string& url) {
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        std::string prefix = host;
        if (url.compare(0, prefix.size(), prefix) != 0) continue;
        size_t i = prefix.size();
        if (i < url.size() && url[i] == ':') {
            size_t digits = ++i;
            while (i < url.size() && std::isdigit(static_cast<unsigned char>(url[i]))) ++i;
            if (i == digits) return false;
        }
        // The host must end here or be followed by a slash; otherwise a longer host name that
        // merely starts with one of the prefixes would match.
        return i == url.size() || url[i] == '/';
    }
    return false;
}

}  // namespace

std::string printableValue(const std::string& value, size_t maxChars) {
    std::string out;
    size_t chars = 0, i = 0;
    auto hex = [&out](unsigned char c) {
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    // chars counts characters of the input, not of the output: an escaped control byte counts as
    // one although it prints as four.
    for (; i < value.size() && chars < maxChars; ++chars) {
        auto c = static_cast<unsigned char>(value[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f) {
            hex(c);
            ++i;
            continue;
        }
        // A whole, well-formed UTF-8 sequence is kept; any other byte is shown as \xNN.
        size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
        bool whole = n > 0 && i + n <= value.size();
        for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(value[i + k]) >> 6) == 0x2;
        if (whole && n > 2) {
            auto c1 = static_cast<unsigned char>(value[i + 1]);
            // These second bytes pass the continuation test yet are not valid UTF-8: overlong
            // forms after E0 and F0, surrogates after ED, and values above U+10FFFF after F4.
            whole = !((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
                      (c == 0xF4 && c1 >= 0x90));
        }
        // C1 controls (U+0080..U+009F) are controls too.
        if (whole && n == 2 && c == 0xC2 && static_cast<unsigned char>(value[i + 1]) < 0xA0) whole = false;
        // Only the lead byte is consumed. The bytes after it are judged afresh, so C2 85 comes out
        // as \xc2\x85 and counts as two characters.
        if (!whole) {
            hex(c);
            ++i;
            continue;
        }
        out.append(value, i, n);
        i += n;
    }
    if (i < value.size()) out += "... (" + std::to_string(value.size() - i) + " more bytes)";
    return out;
}

PageOptions pageOptionsFromQuery(const std::string& query) {
    PageOptions out;
    size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        start = end + 1;
        size_t eq = pair.find('=');
        // Splitting precedes decoding so that %26 or %3D inside a value is data and not a
        // separator. Without '=', eq is npos and the whole pair is the key.
        std::string key = decode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
        if (key == "feed") {
            if (isLoopbackAddress(value)) out.feedUrl = value;
            else out.problems.push_back("feed '" + printableValue(value) + "': only a loopback http address is accepted");
            continue;
        }
        if (key != "seed" && key != "lang") continue;
        auto parsed = parseCommandLine({"--" + key, value});
        if (!parsed.options) {
            // The desktop's message without the value, which is shown here escaped and cut short.
            out.problems.push_back(key + " '" + printableValue(value) + "': " +
                                   (key == "seed" ? "expected a whole number from 0 to 4294967295"
                                                  : "unknown language (use en, ja, zh-Hans or zh-Hant)"));
            continue;
        }
        // A repeated key overwrites the earlier value, but a refused repeat leaves it in place.
        if (key == "seed") out.seed = parsed.options->seed;
        else out.language = parsed.options->language;
    }
    return out;
}
