// The longest text from outside the program (the promotion feed, string
// files) that reaches a label. Standard library only, for the fuzz targets.
#pragma once

#include <cstddef>
#include <string>

// More than any screen of the game can show: the narrowest glyph of its
// smallest type (24 of 1080 design units) fits about 200 to a line and 80
// lines on a 9:21 screen, 16,000 in all. Anything longer is cut here so that
// laying it out can never cost more than a frame.
constexpr size_t kMaxShownCodePoints = 16384;

// text cut after kMaxShownCodePoints code points, never inside one.
inline std::string capShownText(std::string text) {
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every byte but a continuation byte starts a code point.
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && ++points > kMaxShownCodePoints) {
            text.resize(i);
            break;
        }
    }
    return text;
}
