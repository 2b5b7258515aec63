// Bounded random helpers: exact values from a fixed source, and the real
// source's draws staying inside the bounds and reaching both ends.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/services.h"
#include "util/UtilitiesFunc.h"

namespace {

// Checks the bounded random helpers in two ways. The FixedRandom tests install a list of known
// draws through use(), so the exact result of a helper call can be worked out by hand. RealRandom
// puts the default source back and checks the range and spread of many draws. The source is
// process-wide, so the fixture removes its list after each test.
class ListSource : public engine::RandomSource {
public:
    explicit ListSource(std::vector<uint32_t> values) : values_(std::move(values)) {}
    // Starts over at the end of the list. The list must not be empty, because the index is taken
    // modulo its size.
    uint32_t next() override { return values_.at(pos_++ % values_.size()); }

private:
    std::vector<uint32_t> values_;
    size_t pos_ = 0;
};

class FixedRandom : public ::testing::Test {
protected:
    void use(std::vector<uint32_t> values) { engine::setRandomSource(std::make_shared<ListSource>(std::move(values))); }
    void TearDown() override { engine::setRandomSource(nullptr); }
};

std::vector<uint32_t> upTo(uint32_t n) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < n; ++i) v.push_back(i);
    return v;
}

}  // namespace

TEST_F(FixedRandom, IntegerBoundsInEitherOrderGiveTheSameValues) {
    // The result is the lower bound plus the draw modulo the number of values. For 3 to 7 that is
    // 5 values, so draw 4 gives 7 and draw 5 wraps to 3.
    const struct {
        int a, b;
        std::vector<int> expected;  // for draws 0, 1, 2, ...
    } cases[] = {
        {3, 7, {3, 4, 5, 6, 7, 3}},
        {7, 3, {3, 4, 5, 6, 7, 3}},
        {-2, 2, {-2, -1, 0, 1, 2, -2}},
        {5, 5, {5, 5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        // A new source starts at its first value again, so each case sees draws 0 to 5.
        use(upTo(6));
        for (int want : c.expected) EXPECT_EQ(UtilitiesFunc::iRandom(c.a, c.b), want) << c.a << ", " << c.b;
    }
}

TEST_F(FixedRandom, LargestDrawStaysInsideTheBounds) {
    // 2^32 - 1 is divisible by 5, so it maps to the low end.
    use({0xFFFFFFFFu});
    EXPECT_EQ(UtilitiesFunc::iRandom(7, 3), 3);
    // 4294967295 % 2001 = 885, so the result is -115. The remainder is taken unsigned; as a signed
    // int the draw would be -1.
    EXPECT_EQ(UtilitiesFunc::iRandom(-1000, 1000), -1000 + int(0xFFFFFFFFu % 2001u));
    EXPECT_EQ(UtilitiesFunc::lRandom(10, -10), -10 + int64_t(0xFFFFFFFFu % 21u));
    EXPECT_EQ(UtilitiesFunc::lRandom(0, int64_t(1) << 40), int64_t(0xFFFFFFFFu));
}

TEST_F(FixedRandom, SixtyFourBitBoundsUseTheLargerBoundExactly) {
    // -10 to 10 holds 21 values: 20 % 21 = 20 gives 10, and 0 gives -10.
    use({20, 0});
    EXPECT_EQ(UtilitiesFunc::lRandom(10, -10), 10);
    EXPECT_EQ(UtilitiesFunc::lRandom(-10, 10), -10);
    // A float cannot tell 2^50 from 2^50 + 1, so arithmetic passing through float would fail here.
    const int64_t big = int64_t(1) << 50;
    use({0, 1});
    EXPECT_EQ(UtilitiesFunc::lRandom(big + 1, big), big);
    EXPECT_EQ(UtilitiesFunc::lRandom(big, big + 1), big + 1);
}

TEST_F(FixedRandom, WholeRangeSpansDrawWithoutDividingByZero) {
    use({5});
    // The full int range has 2^32 values, a count that wraps to 0 in 32 bits and would then be a
    // zero divisor. The same happens with 2^64 in the next line.
    EXPECT_EQ(UtilitiesFunc::iRandom(INT_MIN, INT_MAX), INT_MIN + 5);
    EXPECT_EQ(UtilitiesFunc::lRandom(INT64_MAX, INT64_MIN), INT64_MIN + 5);
}

TEST_F(FixedRandom, FloatsAreTenThousandthsBetweenTheBounds) {
    // 0 to 0.25 holds 2501 steps, so 2500 gives 0.25 and 2501 wraps to 0. One pass uses up all
    // four draws, so the swapped bounds get the same ones.
    use({0, 2500, 2501, 1234});
    for (auto bounds : {std::pair{0.0f, 0.25f}, std::pair{0.25f, 0.0f}}) {
        EXPECT_EQ(UtilitiesFunc::fRandom(bounds.first, bounds.second), 0.0f);
        EXPECT_EQ(UtilitiesFunc::fRandom(bounds.first, bounds.second), 0.25f);
        EXPECT_EQ(UtilitiesFunc::fRandom(bounds.first, bounds.second), 0.0f);
        EXPECT_EQ(UtilitiesFunc::fRandom(bounds.first, bounds.second), 1234.0f / 10000.0f);
    }
    use({0, 7, 0xFFFFFFFFu});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UtilitiesFunc::fRandom(1, 1), 1.0f);
    // Bounds finer than 0.0001 are cut toward zero: -0.00015 counts as -0.0001.
    use({0, 1, 2});
    // The range is the two steps -1 and 0, so draws 0, 1 and 2 give -1, 0 and -1 ten-thousandths.
    EXPECT_EQ(UtilitiesFunc::fRandom(-0.00015f, 0), -1.0f / 10000.0f);
    EXPECT_EQ(UtilitiesFunc::fRandom(-0.00015f, 0), 0.0f);
    EXPECT_EQ(UtilitiesFunc::fRandom(-0.00015f, 0), -1.0f / 10000.0f);
}

TEST_F(FixedRandom, FloatBoundsOutsideAnyRangeDoNotCrash) {
    use({3});
    // Converting NaN or an infinity to an integer is undefined in C++, so such bounds have to be
    // dealt with before any conversion.
    EXPECT_EQ(UtilitiesFunc::fRandom(NAN, NAN), 0.0f);
    EXPECT_TRUE(std::isfinite(UtilitiesFunc::fRandom(-INFINITY, INFINITY)));
}

TEST_F(FixedRandom, OtherIndexNeverGivesTheExcludedOne) {
    // An excluded index inside the range leaves count - 1 candidates, and results from it upward
    // move up by one: for 2 of 4, draw 2 gives 3 and draw 3 wraps to 0. An index outside the
    // range, such as 9 or -1, excludes nothing.
    const struct {
        int except, count;
        std::vector<int> expected;
    } cases[] = {
        {2, 4, {0, 1, 3, 0}},
        {0, 4, {1, 2, 3, 1}},
        {3, 4, {0, 1, 2, 0}},
        {9, 3, {0, 1, 2, 0}},
        {-1, 2, {0, 1, 0, 1}},
        {0, 2, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        use(upTo(4));
        for (int want : c.expected)
            EXPECT_EQ(UtilitiesFunc::getOtherIndex(c.except, c.count), want) << c.except << " of " << c.count;
    }
}

TEST(RealRandom, DrawsStayInBoundsAndReachBothEnds) {
    engine::setRandomSource(nullptr);
    std::map<int, int> ints;
    for (int i = 0; i < 50000; ++i) ++ints[UtilitiesFunc::iRandom(7, 3)];
    ASSERT_EQ(ints.size(), 5u);
    EXPECT_EQ(ints.begin()->first, 3);
    EXPECT_EQ(ints.rbegin()->first, 7);
    // Each of five values is expected 10000 times; 9000 is over ten
    // standard deviations away.
    for (auto [value, count] : ints) EXPECT_GT(count, 9000) << value;

    std::set<int64_t> tenThousandths;
    for (int i = 0; i < 200000; ++i) {
        float f = UtilitiesFunc::fRandom(0.25f, 0);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.25f);
        int64_t n = std::llround(double(f) * 10000.0);
        // Recovers the step number and divides again, so the float must be exactly the one that
        // step gives, not merely close to it.
        ASSERT_EQ(f, float(n) / 10000.0f);
        tenThousandths.insert(n);
    }
    // 2501 values, each expected 80 times: every one shows up.
    EXPECT_EQ(tenThousandths.size(), 2501u);

    std::set<int64_t> longs;
    for (int i = 0; i < 2000; ++i) {
        int64_t v = UtilitiesFunc::lRandom(-3, -1);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, -1);
        longs.insert(v);
    }
    EXPECT_EQ(longs, (std::set<int64_t>{-3, -2, -1}));
}
