// The game's colour palette: background tones, rainbow colours, pale ground
// tints, and random rainbow picks that can avoid given colours.
#pragma once

#include "engine/types.h"

class UtilitiesColor {
public:
    UtilitiesColor() = delete;

    static engine::Color4 background01();
    static engine::Color4 background02();
    static engine::Color3 textScore();

    static engine::Color3 rainbowRed();
    static engine::Color3 rainbowOrange();
    static engine::Color3 rainbowYellow();
    static engine::Color3 rainbowGreen();
    static engine::Color3 rainbowWater();
    static engine::Color3 rainbowBlue();
    static engine::Color3 rainbowPurple();
    static engine::Color3 rainbowPink();

    static engine::Color3 groundRed();
    static engine::Color3 groundYellow();
    static engine::Color3 groundGreen();
    static engine::Color3 groundBlue();
    static engine::Color3 groundPurple();
    static engine::Color3 groundPink();

    static engine::Color3 gamesBase();
    static engine::Color3 menuBlack();

    // One of the eight rainbow colours.
    static engine::Color3 rainbowRandom();
    // One of the eight other than exclude.
    static engine::Color3 rainbowRandom(const engine::Color3& exclude);
    // One of red, yellow, green, blue, purple and pink other than both
    // excluded colours (orange and water never come out).
    static engine::Color3 rainbowRandom(const engine::Color3& exclude1,
                                        const engine::Color3& exclude2);
};
