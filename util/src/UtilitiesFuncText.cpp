// Small text helpers: digits, decimal text, comparison and the two splits.
#include "engine/check.h"
#include "util/UtilitiesFunc.h"

// Only '0' to '9' give 0 to 9; another character gives its distance from '0', such as -2 for '.'.
int UtilitiesFunc::charToInt(char c) { return c - '0'; }

std::string UtilitiesFunc::intToString(int n) { return std::to_string(n); }

bool UtilitiesFunc::compareString(std::string a, std::string b) { return a == b; }

std::vector<std::string> UtilitiesFunc::split(std::string text, std::string delimiter) {
    // An empty delimiter would match at i without moving it on, so the loop would never end.
    ENGINE_CHECK(!delimiter.empty(), "split needs a non-empty delimiter, e.g. \".\"");
    // The added delimiter closes the last piece: "a." gives "a" and "", and an empty text gives
    // one empty piece.
    text += delimiter;
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < text.size()) {
        size_t at = text.find(delimiter, i);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(i, at - i));
        i = at + delimiter.size();
    }
    return pieces;
}

// Unlike the string overload, an empty text gives no pieces and a trailing separator adds none.
std::vector<std::string> UtilitiesFunc::split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}
