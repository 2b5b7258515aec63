// What the three games' rules share: the values of gameState, and the one
// way every rule receives its random draws.
#pragma once

#include <cstdint>
#include <functional>

// The values of gameState in the Order and Matrix games.
struct GameState {
    // The announcement or the demonstration runs; taps are ignored.
    static constexpr int kShowing = 0;
    static constexpr int kAcceptingTaps = 1;
    // The level or stage is cleared and the next one is on its way.
    static constexpr int kCleared = 2;
    // The run has ended; the result screen plays.
    static constexpr int kOver = 3;
};

// One uniform 32-bit draw per call. The screens pass the engine's random
// source, tests a fixed list or a seeded generator.
using RandomDraw = std::function<uint32_t()>;

// What the end of an Order or Matrix run hands to the result screen and the
// store; `best` keeps the record as it was, which the result screen shows.
struct CountedRun {
    int score, best, step, sakura;
    bool newBest;  // store `score` as the record
};
// The count-up step of a whole-number score: 1 below 17, else score / 17.
inline int countUpStep(int score) { return score < 17 ? 1 : score / 17; }
