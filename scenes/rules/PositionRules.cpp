// The Position game's rules: the deal, the judgement of a tap, the clock
// text, the flip angles, the rating, the percentile and the record.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "scenes/PositionRules.h"

int PositionRules::timeHundredths(float seconds) {
    if (!(seconds > 0)) return 0;
    // Single precision, as every display of a time cuts it.
    const float scaled = seconds * 100.0f;
    // A clock left running for months must not overflow the conversion.
    return scaled >= float(INT_MAX) ? INT_MAX : int(scaled);
}

std::string PositionRules::getFormatTime(float seconds) {
    if (!(seconds > 0)) return "0.00";
    const int n = timeHundredths(seconds);
    const int s = n / 100;
    const int h = n % 100;
    char text[32];
    std::snprintf(text, sizeof text, h <= 9 ? "%d.0%d" : "%d.%d", s, h);
    return text;
}

std::vector<int> PositionRules::dealPictures(const RandomDraw& draw) {
    std::vector<int> pool;
    for (int i = 0; i < kPictureCount; ++i) pool.push_back(i);
    std::vector<int> pairs;
    for (int k = 0; k < kCardCount / 2; ++k) {
        const size_t j = draw() % pool.size();
        pairs.push_back(pool[j]);
        pairs.push_back(pool[j]);
        pool.erase(pool.begin() + long(j));
    }
    std::vector<int> cards;
    while (!pairs.empty()) {
        const size_t j = draw() % pairs.size();
        cards.push_back(pairs[j]);
        pairs.erase(pairs.begin() + long(j));
    }
    return cards;
}

PositionRules::Tap PositionRules::judgePositionTap(const Cards& cards, int cell) {
    Tap tap;
    if (cards.finished || cell < 0 || cell >= kCardCount || cell >= int(cards.states.size()) ||
        cards.pictures.size() != cards.states.size())
        return tap;
    const int state = cards.states[size_t(cell)];
    if (state == kMatched) {
        tap.click = true;
        return tap;
    }
    // A second flip on a turning card would fight the first over its
    // picture and its state.
    if (cards.turning[size_t(cell)]) return tap;
    if (state == kFaceUp) {
        tap.click = true;
        tap.flips = {cell};
        return tap;
    }

    std::vector<int> up;
    int risingCount = 0;
    for (int i = 0; i < int(cards.states.size()); ++i) {
        if (cards.states[size_t(i)] == kFaceUp) up.push_back(i);
        if (cards.rising[size_t(i)]) ++risingCount;
    }
    const bool pairs = up.size() == 1 && cards.pictures[size_t(up[0])] == cards.pictures[size_t(cell)];
    // Two quick taps may both turn up uncompared; anything more would leave
    // three cards up, except a tap that pairs with the one card up.
    if (risingCount > 0 && int(up.size()) + risingCount >= 2 && !pairs) return tap;
    if (up.size() >= 2)
        for (int u : up)
            if (cards.turning[size_t(u)]) return tap;

    tap.click = true;
    if (pairs) {
        tap.pairedWith = up[0];
        tap.cleared = true;
        for (int i = 0; i < int(cards.states.size()); ++i)
            if (i != cell && i != up[0] && cards.states[size_t(i)] != kMatched) tap.cleared = false;
        return tap;
    }
    tap.flips = {cell};
    if (up.size() >= 2) tap.flips.insert(tap.flips.end(), up.begin(), up.end());
    return tap;
}

int PositionRules::stateAfterFlip(int state) {
    if (state == kFaceUp) return kFaceDown;
    if (state == kFaceDown) return kFaceUp;
    return state;
}

PositionRules::FlipAngles PositionRules::flipAngles(int column) {
    // Each column turns by its own angles so the row looks seen in
    // perspective; columns 2 and 3 end one degree past the full turn.
    static const FlipAngles table[4] = {
        {75, 255, 105}, {85, 265, 95}, {95, 276, 85}, {105, 286, 75}};
    return table[std::clamp(column, 0, 3)];
}

int PositionRules::sakuraLevelForTime(float seconds) {
    if (seconds < 14) return 6;
    if (seconds < 18) return 5;
    if (seconds < 25) return 4;
    if (seconds < 35) return 3;
    if (seconds < 45) return 2;
    return 1;
}

float PositionRules::scorePercentForTime(float seconds) {
    const float x = seconds - 9.58f;
    const float p = x > 10.0f ? 720.0f - powf(x - 10.0f, 1.45f) : powf(10.0f - x, 2.45f) + 720.0f;
    if (!(p >= 1.0f)) return 1.0f;
    return std::min(p, 999.0f);
}

PositionRules::RunResult PositionRules::finishRun(float elapsed, int storedHundredths) {
    RunResult r;
    // Worked in single precision, as the clock and the count-up are.
    r.best = float(storedHundredths) / 100.0f;
    r.storedBest = storedHundredths;
    if (isRecord(elapsed, storedHundredths)) {
        r.newBest = true;
        r.storedBest = std::min(timeHundredths(elapsed), 9999);
    }
    const float score = std::min(elapsed, 99.99f);
    r.score = score;
    r.step = score / 17.0f;
    r.sakura = sakuraLevelForTime(score);
    return r;
}

bool PositionRules::isRecord(float elapsed, int storedHundredths) {
    // A shown time under the best is a record, whatever the float behind it.
    return timeHundredths(elapsed) < storedHundredths;
}

bool PositionRules::interstitialDue(int counter) {
    // counter % 5 == 4 is (counter + 1) % 5 == 0 without overflow at INT_MAX.
    return counter >= 0 && counter % 5 == 4;
}

std::string PositionRules::pictureFile(int picture) {
    char name[32];
    std::snprintf(name, sizeof name, "icon_position_%02d.png", picture);
    return name;
}
