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

// What the end of a run hands to the shared frame: the frame stores the
// record, counts the score up and composes the share text from it alone.
struct RunResult {
    double score = 0;      // as the result screen counts it: a count, or seconds
    double best = 0;       // the record before this run, in the same unit
    float step = 1;        // the count-up's increment
    int sakura = 1;        // blossoms, 1 to 6
    bool newBest = false;  // a record: stored as storedBest, and offered as one
    int storedBest = 0;    // the record as stored (a count, or hundredths)
    int length = 0;        // the size of the last pattern shown (path, rabbits)
};
// What a counted run (higher is better) hands on; `best` keeps the record
// as it was, which the result screen shows.
inline RunResult countedRun(int score, int storedBest, int step, int sakura) {
    RunResult r;
    r.score = score;
    r.best = storedBest;
    r.step = float(step);
    r.sakura = sakura;
    r.newBest = score > storedBest;
    r.storedBest = r.newBest ? score : storedBest;
    return r;
}
// The count-up step of a whole-number score: 1 below 17, else score / 17.
inline int countUpStep(int score) { return score < 17 ? 1 : score / 17; }
