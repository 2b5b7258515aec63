// The plain way to break lines: measure the whole rest of the paragraph for
// every line. Same lines as breakLines, in time quadratic in the length; the
// reference for the line-breaking tests and the benchmark's baseline.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "line_break.h"

namespace linetest {

// Byte length of the UTF-8 sequence at s[i], decoded here by lead-byte
// ranges (1 for a stray byte, never past the end): the reference must not
// share the breaking code's own step, or a fault there would move both.
inline size_t referenceStep(const char* s, size_t size, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf8 ? 4 : 1;
    return n < size - i ? n : size - i;
}

inline size_t bytesOf(const std::string& s, int count) {
    size_t i = 0;
    for (int k = 0; k < count && i < s.size(); ++k) i += referenceStep(s.data(), s.size(), i);
    return i;
}

inline std::vector<std::string> quadraticLines(const std::string& text, int wrap,
                                               const engine::backend::FitMeasure& fit) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string rest = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!rest.empty() && rest.back() == '\r') rest.pop_back();
        for (;;) {
            int count = 0;
            if (wrap <= 0 || rest.empty() || !fit(rest.data(), rest.size(), wrap, count) ||
                bytesOf(rest, count) >= rest.size()) {
                lines.push_back(rest);
                break;
            }
            size_t fitBytes = bytesOf(rest, std::max(count, 1));
            size_t space = rest.rfind(' ', fitBytes);
            size_t cut = fitBytes, next = fitBytes;
            if (space != std::string::npos && space > 0) cut = space, next = space + 1;
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, next);
            while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            if (rest.empty()) break;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Every code point `advance` pixels wide (wide ones, three bytes and more,
// twice that), counting the bytes it was given as a font library would
// walk them.
struct FixedWidthFont {
    int advance = 10;
    size_t bytesMeasured = 0;
    engine::backend::FitMeasure measure() {
        return [this](const char* s, size_t size, int width, int& count) {
            bytesMeasured += size;
            int x = 0;
            count = 0;
            for (size_t i = 0; i < size; i += referenceStep(s, size, i)) {
                x += static_cast<unsigned char>(s[i]) >= 0xe0 ? 2 * advance : advance;
                if (x > width) break;
                ++count;
            }
            return true;
        };
    }
};

}  // namespace linetest
