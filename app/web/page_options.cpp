// Reads the page's query string through the desktop's option parser.
#include "page_options.h"

#include <cctype>

#include "app/CommandLine.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Form decoding: '+' is a space, %XX a byte; a broken escape stays as it is.
std::string decode(const std::string& s) {
    std::string out;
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
        return i == url.size() || url[i] == '/';
    }
    return false;
}

}  // namespace

PageOptions pageOptionsFromQuery(const std::string& query) {
    PageOptions out;
    size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        start = end + 1;
        size_t eq = pair.find('=');
        std::string key = decode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
        if (key == "feed") {
            if (isLoopbackAddress(value)) out.feedUrl = value;
            else out.problems.push_back("feed: only a loopback http address is accepted");
            continue;
        }
        if (key != "seed" && key != "lang") continue;
        auto parsed = parseCommandLine({"--" + key, value});
        if (!parsed.options) {
            out.problems.push_back(parsed.error);
            continue;
        }
        if (key == "seed") out.seed = parsed.options->seed;
        else out.language = parsed.options->language;
    }
    return out;
}
