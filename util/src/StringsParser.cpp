// The string-file reader: trim, split and the key/text parser. Standard
// library only, so the fuzz targets can build this file on its own.
#include <string>

#include "util/LocalizedString.h"
#include "util/ShownText.h"

std::string trim(const std::string& text, const char* set) {
    size_t first = text.find_first_not_of(set);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(std::string text, std::string delimiters) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find_first_of(delimiters, start);
        if (at == std::string::npos) break;
        if (at > start) pieces.push_back(trim(text.substr(start, at - start), kStringsTrimSet));
        start = at + 1;
    }
    if (start < text.size()) pieces.push_back(trim(text.substr(start), kStringsTrimSet));
    return pieces;
}

std::map<std::string, std::string> parseStrings(const std::string& content) {
    std::map<std::string, std::string> table;
    for (const std::string& entry : split(content, ";")) {
        std::vector<std::string> parts = split(entry, "=");
        // emplace keeps an existing key: the first occurrence wins. A text
        // cut to what a screen shows is trimmed again at its new end.
        if (parts.size() >= 2) table.emplace(std::move(parts[0]), trim(capShownText(std::move(parts[1])), kStringsTrimSet));
    }
    return table;
}
