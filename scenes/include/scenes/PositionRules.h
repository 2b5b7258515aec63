// The Position game's rules over plain values: the deal, the judgement of a
// tap, the clock's text, the flip angles, and what the end of a run hands on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scenes/GameRules.h"

class PositionRules {
public:
    static constexpr int kCardCount = 16;
    static constexpr int kPictureCount = 12;
    // The values of a card's state.
    static constexpr int kFaceDown = 0;
    static constexpr int kFaceUp = 1;
    static constexpr int kMatched = 2;

    // Picture index per cell: eight of the twelve pictures, each twice.
    static std::vector<int> dealPictures(const RandomDraw& draw);
    static std::string pictureFile(int picture);

    // The board as the rules see it. A card's state changes at the middle
    // of its flip, so a card in the first half of turning up is still face
    // down (`rising`); `turning` covers the whole flip.
    struct Cards {
        std::vector<int> pictures;
        std::vector<int> states;
        std::array<bool, kCardCount> turning{};
        std::array<bool, kCardCount> rising{};
        bool finished = false;
    };
    struct Tap {
        bool click = false;      // the tap is heard
        std::vector<int> flips;  // cards to flip, in this order
        int pairedWith = -1;     // the face-up card the tapped one pairs with
        bool cleared = false;    // that pair was the last
    };
    static Tap judgePositionTap(const Cards& cards, int cell);
    // A card's state after the middle of its flip.
    static int stateAfterFlip(int state);

    // The whole hundredths of a time, cut in single precision: what the
    // clock, the share text, the stored record and the score row all show.
    static int timeHundredths(float seconds);
    // "12.03" for 12.034 s; "0.00" for zero, negative or not-a-number.
    static std::string getFormatTime(float seconds);

    // Orbit-flip angles of a card in this column (0 to 3).
    struct FlipAngles {
        float firstDelta, secondStart, secondDelta;
    };
    static FlipAngles flipAngles(int column);

    // Blossoms for a time in seconds (shorter is better).
    static int sakuraLevelForTime(float seconds);
    // Share percentile in tenths of a percent, 1 to 999.
    static float scorePercentForTime(float seconds);
    // What the end of a run hands to the result screen and the store: the
    // time capped at 99.99 s, the record before it in seconds, and the
    // record as stored in hundredths.
    using RunResult = ::RunResult;
    static RunResult finishRun(float elapsed, int storedHundredths);
    // Whether a run of `elapsed` seconds beats the stored record: judged on
    // the hundredths the clock shows. The store and the rate offer both ask.
    static bool isRecord(float elapsed, int storedHundredths);
    // Every fifth result screen of the shared counter.
    static bool interstitialDue(int counter);
};
