// The palette's colour values and the random rainbow pickers.
#include "util/UtilitiesColor.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "util/UtilitiesFunc.h"

using engine::Color3;
using engine::Color4;

Color4 UtilitiesColor::background01() { return {243, 248, 250, 255}; }
Color4 UtilitiesColor::background02() { return {236, 240, 241, 255}; }
Color3 UtilitiesColor::textScore() { return {192, 192, 192}; }

// Exclusion in pick goes by colour value, so the eight rainbow colours must stay distinct: two
// equal ones would both drop out when either is excluded.
Color3 UtilitiesColor::rainbowRed() { return {251, 115, 78}; }
Color3 UtilitiesColor::rainbowOrange() { return {253, 162, 92}; }
Color3 UtilitiesColor::rainbowYellow() { return {251, 204, 96}; }
Color3 UtilitiesColor::rainbowGreen() { return {112, 254, 112}; }
Color3 UtilitiesColor::rainbowWater() { return {140, 223, 238}; }
Color3 UtilitiesColor::rainbowBlue() { return {102, 189, 242}; }
Color3 UtilitiesColor::rainbowPurple() { return {192, 89, 242}; }
Color3 UtilitiesColor::rainbowPink() { return {254, 78, 149}; }

// The six ground tints are the mixes of two channel levels, 233 and 244, that are not grey.
Color3 UtilitiesColor::groundRed() { return {244, 233, 233}; }
Color3 UtilitiesColor::groundYellow() { return {244, 244, 233}; }
Color3 UtilitiesColor::groundGreen() { return {233, 244, 233}; }
Color3 UtilitiesColor::groundBlue() { return {233, 244, 244}; }
Color3 UtilitiesColor::groundPurple() { return {233, 233, 244}; }
Color3 UtilitiesColor::groundPink() { return {244, 233, 244}; }

Color3 UtilitiesColor::gamesBase() { return {192, 192, 192}; }
Color3 UtilitiesColor::menuBlack() { return {37, 41, 50}; }

namespace {

// Candidates in their fixed order, minus any equal to an excluded colour.
// The lists are never empty (at most two of at least six are removed), so
// the draw always has something to return.
Color3 pick(std::initializer_list<Color3> candidates, std::initializer_list<Color3> excluded) {
    std::vector<Color3> kept;
    for (const Color3& c : candidates) {
        bool drop = false;
        // A match with either excluded colour is enough to drop c; an excluded colour that is not
        // among the candidates changes nothing.
        for (const Color3& e : excluded) drop = drop || c == e;
        if (!drop) kept.push_back(c);
    }
    // Both bounds of lRandom are inclusive, hence the -1. With an empty list it would draw between
    // 0 and -1, and an index of -1 would read outside the vector.
    int64_t n = UtilitiesFunc::lRandom(0, static_cast<int64_t>(kept.size()) - 1);
    return kept[static_cast<size_t>(n)];
}

}  // namespace

// With nothing excluded all eight stay, so a raw draw of 10 gives index 10 % 8 = 2, yellow.
Color3 UtilitiesColor::rainbowRandom() {
    return pick({rainbowRed(), rainbowOrange(), rainbowYellow(), rainbowGreen(), rainbowWater(),
                 rainbowBlue(), rainbowPurple(), rainbowPink()},
                {});
}

// Removing a colour moves the later ones down. Without yellow seven remain, and a raw draw of 10
// gives index 10 % 7 = 3, water.
Color3 UtilitiesColor::rainbowRandom(const Color3& exclude) {
    return pick({rainbowRed(), rainbowOrange(), rainbowYellow(), rainbowGreen(), rainbowWater(),
                 rainbowBlue(), rainbowPurple(), rainbowPink()},
                {exclude});
}

// Draws from six colours, without orange and water, so excluding either of those removes nothing.
// Two different members leave four candidates; the same member passed twice leaves five.
Color3 UtilitiesColor::rainbowRandom(const Color3& exclude1, const Color3& exclude2) {
    return pick({rainbowRed(), rainbowYellow(), rainbowGreen(), rainbowBlue(), rainbowPurple(),
                 rainbowPink()},
                {exclude1, exclude2});
}
