// Line breaking over measured windows of the text.
#include "line_break.h"

#include <algorithm>
#include <string_view>

namespace engine::backend {

size_t utf8Step(const char* s, size_t size, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    return std::min(n, size - i);
}

namespace {

// Bytes from the start of s taken by up to count code points.
size_t advance(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t k = 0; k < count && i < s.size(); ++k) i += utf8Step(s.data(), s.size(), i);
    return i;
}

// A line's window starts at twice the previous line's length and doubles
// until the width runs out inside it, so every line costs a small multiple
// of its own length. Returns false when the whole rest fits (or cannot be
// measured); otherwise fitBytes ends the part that fits.
bool findFit(std::string_view rest, int wrap, const FitMeasure& fit, size_t& window, size_t& fitBytes) {
    for (;;) {
        const size_t bytes = advance(rest, window);
        int count = 0;
        if (!fit(rest.data(), bytes, wrap, count) || count < 0) return false;
        const size_t counted = advance(rest.substr(0, bytes), size_t(count));
        if (counted < bytes) {
            fitBytes = advance(rest, std::max<size_t>(size_t(count), 1));
            window = std::max<size_t>(16, 2 * size_t(count));
            return true;
        }
        if (bytes >= rest.size()) return false;
        window *= 2;
    }
}

void breakParagraph(std::string_view paragraph, int wrap, const FitMeasure& fit, std::vector<std::string>& lines) {
    size_t pos = 0;
    size_t window = 16;
    for (;;) {
        std::string_view rest = paragraph.substr(pos);
        size_t fitBytes = 0;
        if (wrap <= 0 || rest.empty() || !findFit(rest, wrap, fit, window, fitBytes)) {
            lines.emplace_back(rest);
            return;
        }
        // The last space within what fits, but not the line's first byte.
        size_t cut = fitBytes, next = fitBytes;
        for (size_t i = std::min(fitBytes, rest.size() - 1); i > 0; --i)
            if (rest[i] == ' ') {
                cut = i;
                next = i + 1;
                break;
            }
        lines.emplace_back(rest.substr(0, cut));
        pos += next;
        while (pos < paragraph.size() && paragraph[pos] == ' ') ++pos;
        if (pos >= paragraph.size()) return;
    }
}

}  // namespace

std::vector<std::string> breakLines(const std::string& text, int wrap, const FitMeasure& fit) {
    std::vector<std::string> lines;
    std::string_view all(text);
    size_t start = 0;
    for (;;) {
        size_t end = all.find('\n', start);
        std::string_view paragraph = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        breakParagraph(paragraph, wrap, fit, lines);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace engine::backend
