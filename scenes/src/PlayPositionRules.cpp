// The Position game's rules as plain functions of values: the deal, the
// clock text, the flip angles, the rating, the percentile and the record.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "scenes/PlayPosition.h"

int PlayPosition::timeHundredths(float seconds) {
    if (!(seconds > 0)) return 0;
    // Single precision, as every display of a time cuts it.
    const float scaled = seconds * 100.0f;
    // A clock left running for months must not overflow the conversion.
    return scaled >= float(INT_MAX) ? INT_MAX : int(scaled);
}

std::string PlayPosition::getFormatTime(float seconds) {
    if (!(seconds > 0)) return "0.00";
    const int n = timeHundredths(seconds);
    const int s = n / 100;
    const int h = n % 100;
    char text[32];
    std::snprintf(text, sizeof text, h <= 9 ? "%d.0%d" : "%d.%d", s, h);
    return text;
}

std::vector<int> PlayPosition::dealPictures(engine::RandomSource& random) {
    std::vector<int> pool;
    for (int i = 0; i < kPictureCount; ++i) pool.push_back(i);
    std::vector<int> pairs;
    for (int k = 0; k < kCardCount / 2; ++k) {
        const size_t j = random.next() % pool.size();
        pairs.push_back(pool[j]);
        pairs.push_back(pool[j]);
        pool.erase(pool.begin() + long(j));
    }
    std::vector<int> cards;
    while (!pairs.empty()) {
        const size_t j = random.next() % pairs.size();
        cards.push_back(pairs[j]);
        pairs.erase(pairs.begin() + long(j));
    }
    return cards;
}

PlayPosition::FlipAngles PlayPosition::flipAngles(int column) {
    // Each column turns by its own angles so the row looks seen in
    // perspective; columns 2 and 3 end one degree past the full turn.
    static const FlipAngles table[4] = {
        {75, 255, 105}, {85, 265, 95}, {95, 276, 85}, {105, 286, 75}};
    return table[std::clamp(column, 0, 3)];
}

int PlayPosition::sakuraLevelForTime(float seconds) {
    if (seconds < 14) return 6;
    if (seconds < 18) return 5;
    if (seconds < 25) return 4;
    if (seconds < 35) return 3;
    if (seconds < 45) return 2;
    return 1;
}

float PlayPosition::scorePercentForTime(float seconds) {
    const float x = seconds - 9.58f;
    const float p = x > 10.0f ? 720.0f - powf(x - 10.0f, 1.45f) : powf(10.0f - x, 2.45f) + 720.0f;
    if (!(p >= 1.0f)) return 1.0f;
    return std::min(p, 999.0f);
}

PlayPosition::RunResult PlayPosition::finishRun(float elapsed, int storedHundredths) {
    RunResult r{};
    r.best = float(storedHundredths) / 100.0f;
    r.storedBest = storedHundredths;
    if (elapsed < r.best) {
        r.newBest = true;
        r.storedBest = std::min(timeHundredths(elapsed), 9999);
    }
    r.score = std::min(elapsed, 99.99f);
    r.step = r.score / 17.0f;
    r.sakura = sakuraLevelForTime(r.score);
    return r;
}

bool PlayPosition::interstitialDue(int counter) {
    // counter % 5 == 4 is (counter + 1) % 5 == 0 without overflow at INT_MAX.
    return counter >= 0 && counter % 5 == 4;
}

std::string PlayPosition::pictureFile(int picture) {
    char name[32];
    std::snprintf(name, sizeof name, "icon_position_%02d.png", picture);
    return name;
}
