// The Position game's rules without nodes: the deal, the judgement of a
// tap, the clock text, the rating, the percentile, the record and the
// advert rule.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>

#include "../rules/fixed_draws.h"
#include "scenes/PositionRules.h"

namespace {

TEST(PositionDeal, EightDistinctPicturesEachTwiceForManySeeds) {
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        const RandomDraw random = rulestest::seeded(seed);
        const std::vector<int> cards = PositionRules::dealPictures(random);
        ASSERT_EQ(cards.size(), 16u) << "seed " << seed;
        std::map<int, int> counts;
        for (int p : cards) {
            ASSERT_GE(p, 0) << "seed " << seed;
            ASSERT_LT(p, 12) << "seed " << seed;
            ++counts[p];
        }
        ASSERT_EQ(counts.size(), 8u) << "seed " << seed;
        for (auto [picture, n] : counts) ASSERT_EQ(n, 2) << "seed " << seed << " picture " << picture;
    }
}

// No fixed pattern: over many deals every picture turns up, every cell
// holds every picture, and every two cells are a pair in some deal.
TEST(PositionDeal, EveryPictureCellAndPairingIsReachable) {
    std::set<int> pictures;
    std::set<std::pair<int, int>> cellPicture, pairedCells;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        const RandomDraw random = rulestest::seeded(seed);
        const std::vector<int> cards = PositionRules::dealPictures(random);
        for (int i = 0; i < 16; ++i) {
            pictures.insert(cards[size_t(i)]);
            cellPicture.insert({i, cards[size_t(i)]});
            for (int j = i + 1; j < 16; ++j)
                if (cards[size_t(i)] == cards[size_t(j)]) pairedCells.insert({i, j});
        }
    }
    EXPECT_EQ(pictures.size(), 12u);
    EXPECT_EQ(cellPicture.size(), 16u * 12u);
    EXPECT_EQ(pairedCells.size(), 16u * 15u / 2u);
}

// Draw j picks position j of what is left: all zeros take the pictures in
// order and lay the pairs out in order, 8 + 16 draws in all.
TEST(PositionDeal, DrawsPickByPositionInWhatIsLeft) {
    rulestest::FixedDraws zeros({0});
    EXPECT_EQ(PositionRules::dealPictures(zeros.draw()),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
    EXPECT_EQ(zeros.drawn(), 24u);

    // 11 is the last of twelve pictures, then of eleven (so 10), ... ; 15 % 16
    // is the last pair entry, then 15 % 15 = 0 the first.
    rulestest::FixedDraws picks({11, 10, 9, 8, 7, 6, 5, 4, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(PositionRules::dealPictures(picks.draw()),
              (std::vector<int>{4, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4}));
}

// Cards 0 and 1 hold picture 0, cards 2 and 3 picture 1, and so on. Each
// case sets up the board with a few cards up, rising (in the first half of
// turning up, still face down) or turning.
TEST(PositionTap, JudgementTable) {
    constexpr int D = PositionRules::kFaceDown, U = PositionRules::kFaceUp, M = PositionRules::kMatched;
    struct Setup {
        std::vector<std::pair<int, int>> states = {};  // cell, state
        std::vector<int> rising = {}, turning = {};     // rising cards are turning too
        bool finished = false;
    };
    struct Case {
        const char* what;
        Setup setup;
        int cell;
        bool click;
        std::vector<int> flips;
        int pairedWith;
        bool cleared;
    };
    const Case cases[] = {
        {"a fresh board, as during the entrance", {}, 5, true, {5}, -1, false},
        {"one up, its partner", {{{0, U}}}, 1, true, {}, 0, false},
        {"one up, another picture", {{{0, U}}}, 2, true, {2}, -1, false},
        {"two up: turns up, both turn back", {{{0, U}, {2, U}}}, 4, true, {4, 0, 2}, -1, false},
        {"two up, even the partner of one", {{{0, U}, {2, U}}}, 1, true, {1, 0, 2}, -1, false},
        {"a face-up card turns back", {{{6, U}}}, 6, true, {6}, -1, false},
        {"a matched card only clicks", {{{0, M}, {1, M}}}, 0, true, {}, -1, false},
        {"a turning card", {{{9, U}}, {}, {9}}, 9, false, {}, -1, false},
        {"a second card while one rises", {{}, {0}}, 2, true, {2}, -1, false},
        {"a third while two rise", {{}, {0, 2}}, 4, false, {}, -1, false},
        {"one up, a mismatch rising, another card", {{{0, U}}, {2}}, 4, false, {}, -1, false},
        // The up card's partner pairs; the rising card ends up alone.
        {"one up, a mismatch rising, the partner", {{{0, U}}, {2}}, 1, true, {}, 0, false},
        {"two up, one still turning", {{{0, U}, {2, U}}, {}, {2}}, 4, false, {}, -1, false},
        {"the last pair", {{{0, U}, {2, M}, {3, M}, {4, M}, {5, M}, {6, M}, {7, M}, {8, M}, {9, M}, {10, M},
                            {11, M}, {12, M}, {13, M}, {14, M}, {15, M}}},
         1, true, {}, 0, true},
        {"after the last pair", {{}, {}, {}, true}, 3, false, {}, -1, false},
        {"no such cell", {}, 16, false, {}, -1, false},
    };
    for (const Case& c : cases) {
        PositionRules::Cards cards;
        for (int i = 0; i < 16; ++i) cards.pictures.push_back(i / 2);
        cards.states.assign(16, D);
        for (auto [cell, state] : c.setup.states) cards.states[size_t(cell)] = state;
        for (int cell : c.setup.rising) cards.rising[size_t(cell)] = cards.turning[size_t(cell)] = true;
        for (int cell : c.setup.turning) cards.turning[size_t(cell)] = true;
        cards.finished = c.setup.finished;
        const auto tap = PositionRules::judgePositionTap(cards, c.cell);
        EXPECT_EQ(tap.click, c.click) << c.what;
        EXPECT_EQ(tap.flips, c.flips) << c.what;
        EXPECT_EQ(tap.pairedWith, c.pairedWith) << c.what;
        EXPECT_EQ(tap.cleared, c.cleared) << c.what;
    }
}

TEST(PositionClockText, Table) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.00"},     {-3.0f, "0.00"},   {NAN, "0.00"},        {0.004f, "0.00"},
        {0.09f, "0.09"},    {0.1f, "0.10"},    {7.5f, "7.50"},       {12.034f, "12.03"},
        {59.999f, "59.99"}, {100.0f, "100.00"}, {123.45f, "123.45"},
        // A clock left running for ever saturates instead of overflowing.
        {1e30f, "21474836.47"},
    };
    for (const Case& c : cases) EXPECT_EQ(PositionRules::getFormatTime(c.seconds), c.text) << c.seconds;
}

TEST(PositionRating, BlossomsAtTheirBoundaries) {
    const std::pair<float, int> cases[] = {
        {0.5f, 6},   {13.99f, 6}, {14.0f, 5}, {17.99f, 5}, {18.0f, 4}, {24.99f, 4},
        {25.0f, 3},  {34.99f, 3}, {35.0f, 2}, {44.99f, 2}, {45.0f, 1}, {99.99f, 1},
    };
    for (auto [seconds, level] : cases) EXPECT_EQ(PositionRules::sakuraLevelForTime(seconds), level) << seconds;
}

TEST(PositionPercentile, TableAndClamps) {
    const std::pair<float, float> cases[] = {
        {19.58f, 720.0f},  // the split
        {12.0f, 862.95f},  {30.5f, 687.98f}, {99.99f, 140.97f},
        {9.58f, 999.0f},   {1.0f, 999.0f},   // faster than the fastest: clamped
        {113.0f, 1.0f},    {200.0f, 1.0f},   // slower than anyone: clamped
    };
    for (auto [seconds, percent] : cases)
        EXPECT_NEAR(PositionRules::scorePercentForTime(seconds), percent, 0.02f) << seconds;
    // Shorter times never rate lower.
    for (float t = 1.0f; t < 120.0f; t += 0.25f)
        EXPECT_GE(PositionRules::scorePercentForTime(t), PositionRules::scorePercentForTime(t + 0.25f)) << t;
}

TEST(PositionRecord, EndOfRunTable) {
    struct Case {
        float elapsed;
        int stored;
        bool newBest;
        int storedAfter;
        float score;
        int sakura;
    };
    const Case cases[] = {
        {30.5f, 9999, true, 3050, 30.5f, 3},      // the default best of 99.99 s
        {12.339f, 1234, true, 1233, 12.339f, 6},  // cut, not rounded
        {12.34f, 1234, false, 1234, 12.34f, 6},   // equalling is no record
        {12.35f, 1234, false, 1234, 12.35f, 6},
        // Shows 18.04 (18.05f is a little under 18.05) against a best of
        // 18.05: judged on the hundredths shown, a record.
        {18.05f, 1805, true, 1804, 18.05f, 4},
        {99.995f, 9999, false, 9999, 99.99f, 1},  // shows 99.99, stores nothing
        {123.45f, 9999, false, 9999, 99.99f, 1},
        {150.0f, 20000, true, 9999, 99.99f, 1},   // never stored above 9999
    };
    for (const Case& c : cases) {
        const auto r = PositionRules::finishRun(c.elapsed, c.stored);
        EXPECT_EQ(r.newBest, c.newBest) << c.elapsed;
        EXPECT_EQ(r.storedBest, c.storedAfter) << c.elapsed;
        EXPECT_FLOAT_EQ(r.score, c.score) << c.elapsed;
        EXPECT_FLOAT_EQ(r.best, float(c.stored) / 100.0f) << c.elapsed;
        EXPECT_FLOAT_EQ(r.step, c.score / 17.0f) << c.elapsed;
        EXPECT_EQ(r.sakura, c.sakura) << c.elapsed;
    }
}

TEST(PositionAdvert, EveryFifthResultScreen) {
    const std::pair<int, bool> cases[] = {
        {0, false}, {3, false}, {4, true},        {5, false},       {9, true},
        {-1, false}, {-6, false}, {INT_MIN, false}, {INT_MAX, false}, {INT_MAX - 3, true},
    };
    for (auto [counter, due] : cases) EXPECT_EQ(PositionRules::interstitialDue(counter), due) << counter;
}

}  // namespace
