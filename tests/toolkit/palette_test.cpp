// The random rainbow pickers: which candidates each variant can return,
// with a random source that walks every index.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

#include "toolkit_fixture.h"
#include "util/UtilitiesColor.h"

namespace {

using engine::Color3;
using C = UtilitiesColor;

// std::map needs a strict order for its keys. Comparing red, then green, then blue makes two
// colours the same key exactly when all three channels match; the order itself has no meaning.
struct ColorLess {
    bool operator()(const Color3& a, const Color3& b) const {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};

// One call of a picker and the colours it may return. The call is wrapped in a function so that it
// runs only after the test has installed its random values.
struct PickCase {
    const char* name;
    std::function<Color3()> pick;
    // Must hold no duplicates: the size sets how many values are replayed, and equal colours would
    // merge into one map key.
    std::vector<Color3> candidates;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class RainbowRandom : public ::testing::TestWithParam<PickCase> {
protected:
    // Removes the replayed values even when the test has failed, so that later tests do not draw
    // from them.
    void TearDown() override { engine::setRandomSource(nullptr); }
};

// lRandom(0, n - 1) takes the random value modulo n, so the values
// 0 .. 3n - 1 reach every index exactly three times.
TEST_P(RainbowRandom, EveryCandidateEquallyOftenAndNothingElse) {
    const PickCase& c = GetParam();
    const size_t n = c.candidates.size();
    std::vector<uint32_t> values;
    // With n = 5 the values are 0 .. 14. A picker choosing among 6 colours would then return three
    // of them three times and three only twice, so a wrong candidate count shows up too.
    for (uint32_t v = 0; v < 3 * n; ++v) values.push_back(v);
    toolkit_test::replayRandom(values);

    std::map<Color3, int, ColorLess> seen;
    for (size_t i = 0; i < 3 * n; ++i) ++seen[c.pick()];

    std::map<Color3, int, ColorLess> expected;
    for (const Color3& k : c.candidates) expected[k] = 3;
    // Map equality compares keys and counts, so a missing colour, an extra one and an uneven share
    // all fail here.
    EXPECT_EQ(seen, expected);
}

// The order is free, since the tests compare these colours as map keys or pair by pair.
const std::vector<Color3> kAllEight = {C::rainbowRed(),   C::rainbowOrange(), C::rainbowYellow(),
                                       C::rainbowGreen(), C::rainbowWater(),  C::rainbowBlue(),
                                       C::rainbowPurple(), C::rainbowPink()};

// With one exclusion the picker draws from all eight colours. With two it draws from six, leaving
// out orange and water even when neither is excluded: green twice leaves five, red and pink leave
// four, orange and water leave all six.
INSTANTIATE_TEST_SUITE_P(
    Pickers, RainbowRandom,
    ::testing::Values(
        PickCase{"NoExclusion", [] { return C::rainbowRandom(); }, kAllEight},
        PickCase{"ExcludeRed", [] { return C::rainbowRandom(C::rainbowRed()); },
                 {C::rainbowOrange(), C::rainbowYellow(), C::rainbowGreen(), C::rainbowWater(),
                  C::rainbowBlue(), C::rainbowPurple(), C::rainbowPink()}},
        PickCase{"ExcludePink", [] { return C::rainbowRandom(C::rainbowPink()); },
                 {C::rainbowRed(), C::rainbowOrange(), C::rainbowYellow(), C::rainbowGreen(),
                  C::rainbowWater(), C::rainbowBlue(), C::rainbowPurple()}},
        PickCase{"ExcludeNonRainbow", [] { return C::rainbowRandom(C::menuBlack()); }, kAllEight},
        PickCase{"TwoOutsideTheSix",
                 [] { return C::rainbowRandom(C::rainbowOrange(), C::rainbowWater()); },
                 {C::rainbowRed(), C::rainbowYellow(), C::rainbowGreen(), C::rainbowBlue(),
                  C::rainbowPurple(), C::rainbowPink()}},
        PickCase{"SameColourTwice",
                 [] { return C::rainbowRandom(C::rainbowGreen(), C::rainbowGreen()); },
                 {C::rainbowRed(), C::rainbowYellow(), C::rainbowBlue(), C::rainbowPurple(),
                  C::rainbowPink()}},
        PickCase{"TwoOfTheSix",
                 [] { return C::rainbowRandom(C::rainbowRed(), C::rainbowPink()); },
                 {C::rainbowYellow(), C::rainbowGreen(), C::rainbowBlue(), C::rainbowPurple()}},
        PickCase{"OneOfTheSixAndOrange",
                 [] { return C::rainbowRandom(C::rainbowOrange(), C::rainbowBlue()); },
                 {C::rainbowRed(), C::rainbowYellow(), C::rainbowGreen(), C::rainbowPurple(),
                  C::rainbowPink()}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// Both orders must give the same colour at each draw, not just the same set. The pairs leave four
// or five candidates, so twelve values reach every index at least twice.
TEST(RainbowRandomOrder, ExclusionOrderDoesNotMatter) {
    const std::pair<Color3, Color3> pairs[] = {
        {C::rainbowRed(), C::rainbowBlue()},
        {C::rainbowYellow(), C::rainbowWater()},
        {C::rainbowPink(), C::menuBlack()},
    };
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v < 12; ++v) values.push_back(v);
    for (const auto& [a, b] : pairs) {
        std::vector<Color3> forward, backward;
        toolkit_test::replayRandom(values);
        for (int i = 0; i < 12; ++i) forward.push_back(C::rainbowRandom(a, b));
        // Starts the same values again; otherwise the second run would not begin from the same
        // draw as the first.
        toolkit_test::replayRandom(values);
        for (int i = 0; i < 12; ++i) backward.push_back(C::rainbowRandom(b, a));
        EXPECT_EQ(forward, backward);
    }
    // A plain TEST has no TearDown here, so the source is removed by hand. EXPECT_EQ does not
    // leave the test early, so this line is reached after a mismatch as well.
    engine::setRandomSource(nullptr);
}

// If two colours were equal, RainbowRandom would count them under one key and see 6 where 3 is
// expected.
TEST(Palette, RainbowColoursAreDistinctAndScoreGreyIsTheBase) {
    // The pickers tell candidates apart by value, so no two may coincide.
    for (size_t i = 0; i < kAllEight.size(); ++i)
        for (size_t j = i + 1; j < kAllEight.size(); ++j) EXPECT_NE(kAllEight[i], kAllEight[j]);
    EXPECT_EQ(C::textScore(), C::gamesBase());
}

}  // namespace
