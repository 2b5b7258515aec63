// The Matrix game's rules over plain values: the stages and their rabbits,
// the judgement of a tap, and what the end of a run hands on.
#pragma once

#include <array>
#include <vector>

#include "scenes/GameRules.h"

class MatrixRules {
public:
    static constexpr int kCellCount = 25;
    static constexpr int kFirstRabbits = 3;
    static constexpr int kMostRabbits = 12;

    // The cells that hold a rabbit this stage, distinct, in draw order.
    static std::vector<int> drawRabbitCells(const RandomDraw& draw, int rabbitCount);
    // Rabbits of the stage after one with n rabbits is cleared.
    static int nextRabbitCount(int n);

    enum class Tap {
        Ignored,  // not the moment for taps, a cell already tapped, or no such cell
        Hit,
        Cleared,  // the stage's last rabbit
        Miss,     // ends the run
    };
    // A tap on `cell`; `rabbitCells` holds the rabbits not found yet.
    static Tap judgeMatrixTap(int gameState, const std::vector<int>& rabbitCells,
                              const std::array<bool, kCellCount>& tappedCells, int cell);

    static int sakuraLevelForScore(int score);
    // Share percentile in tenths of a percent, 1 to 999.
    static float scorePercentForScore(float score);
    static int scoreStepForScore(int score);
    // Every fifth result screen of the shared counter.
    static bool interstitialDue(int counter);

    // What a run that ended with `score` rabbits hands to the result screen
    // and the store.
    using RunResult = ::RunResult;
    static RunResult finishRun(int score, int storedBest);
};
