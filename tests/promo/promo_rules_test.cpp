// The promotion layer's rules as plain functions: the weighted choice, the
// four-hour cache window and which icon addresses are fetched.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "scenes/App2AppLayer.h"

namespace {

// Calls static functions of App2AppLayer directly, so no layer has to be built and a verdict
// depends on the arguments alone. Each rule has its own table: a case struct holds input and
// expected answer, a fixture without state carries it as the test parameter, and the row's name
// becomes the test's name. withPercents() supplies the records for the weighted draw, giving each
// a weight and a distinct icon name.
std::vector<App2AppLayer::App2AppItems> withPercents(const std::vector<int>& percents) {
    std::vector<App2AppLayer::App2AppItems> items;
    for (int p : percents) {
        App2AppLayer::App2AppItems item;
        item.iconImage = "app" + std::to_string(items.size());
        item.percent = p;
        items.push_back(item);
    }
    return items;
}

TEST(PromoChoice, FiftyFiftyGivesTheFirstFiftyOneDrawsOfAHundred) {
    const auto items = withPercents({50, 50});
    int first = 0, second = 0;
    // The conditional yields one of the two counters itself, so the ++ outside the brackets raises
    // whichever was picked. A draw goes to the first record whose running total is at least draw %
    // sum: 0 to 50 reach the total 50, which is 51 draws, and 51 to 99 need the second total, 100.
    for (uint32_t v = 0; v < 100; ++v) (App2AppLayer::chooseWeighted(items, v) == 0 ? first : second)++;
    EXPECT_EQ(first, 51);
    EXPECT_EQ(second, 49);
    // Only the remainder counts.
    EXPECT_EQ(App2AppLayer::chooseWeighted(items, 150), 0u);
    // 151 % 100 is 51, one past the first total, while 150 leaves 50 and still belongs to the
    // first record.
    EXPECT_EQ(App2AppLayer::chooseWeighted(items, 151), 1u);
}

struct ChoiceCase {
    const char* name;
    std::vector<int> percents;
    uint32_t draw;
    size_t chosen;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails, not the raw bytes of the struct.
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class PromoChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PromoChoiceTable, PicksTheExpectedRecord) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(App2AppLayer::chooseWeighted(withPercents(c.percents), c.draw), c.chosen);
}

// With {10, 20, 30} the running totals are 10, 30 and 60, so a remainder of 30 still takes index
// 1. With {-5, 10} the sum is 5, the draw stays 3, and the totals -5 and 5 lead to index 1. With
// {-10, 3} the totals are -10 and -7, nothing reaches the draw, and index 0 is the fallback. The
// wrapping row depends on the arithmetic's width: in 64 bits the second total, 4294967294, would
// be the first to reach the draw, 4294967280, and give index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoChoiceTable,
    ::testing::Values(
        ChoiceCase{"AllZeroTakesTheFirst", {0, 0, 0}, 7, 0},
        ChoiceCase{"AllZeroWithTheTopBitDrawn", {0, 0}, 0x80000000u, 0},
        ChoiceCase{"ZeroWeightsBeforeTheOnlyWeight", {0, 0, 5}, 3, 2},
        ChoiceCase{"DrawOfZeroTakesAZeroWeightFirst", {0, 10}, 0, 0},
        ChoiceCase{"LastOfThree", {10, 20, 30}, 59, 2},
        ChoiceCase{"BoundaryOfTheSecond", {10, 20, 30}, 30, 1},
        ChoiceCase{"NegativeWeightIsSkipped", {-5, 10}, 3, 1},
        ChoiceCase{"NoRunningTotalReachesTheDraw", {-10, 3}, 100, 0},
        ChoiceCase{"SumWrapsPastTheIntRange", {INT_MAX, INT_MAX}, 0xFFFFFFF0u, 0},
        ChoiceCase{"SingleRecord", {1}, 0xFFFFFFFFu, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CacheCase {
    const char* name;
    // The time of storing is a float in Unix seconds, so present-day values come in steps of 128
    // seconds.
    float stored;
    int64_t now;
    bool fresh;
    friend void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.name; }
};

class PromoCacheWindow : public ::testing::TestWithParam<CacheCase> {};

TEST_P(PromoCacheWindow, DecidesBetweenCacheAndRequest) {
    const CacheCase& c = GetParam();
    EXPECT_EQ(App2AppLayer::isCacheFresh(c.stored, c.now), c.fresh);
}

// 1706695168 is exactly representable as a float (a multiple of 128).
constexpr int64_t kT = 1706695168;
// The age must be below 14400 seconds, and a stored time ahead of the clock counts as fresh. For
// 1000.9f the fraction goes first: 15400 - 1000 is 14400 and stale, whereas 14399.1 would have
// been fresh.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoCacheWindow,
    ::testing::Values(CacheCase{"JustStored", float(kT), kT, true},
                      CacheCase{"ThreeHoursOld", float(kT), kT + 3 * 3600, true},
                      CacheCase{"OneSecondBeforeFourHours", float(kT), kT + 14399, true},
                      CacheCase{"FourHoursOld", float(kT), kT + 14400, false},
                      CacheCase{"ClockSetBack", float(kT + 3600 * 24), kT, true},
                      CacheCase{"NeverStored", 0.0f, kT, false},
                      CacheCase{"FractionIsCutOff", 1000.9f, 1000 + 14400, false},
                      CacheCase{"NotANumberCountsAsNeverStored", std::nanf(""), kT, false},
                      CacheCase{"InfinityDoesNotOverflow", std::numeric_limits<float>::infinity(), kT, true},
                      CacheCase{"MinusInfinityDoesNotOverflow", -std::numeric_limits<float>::infinity(), kT,
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
    const char* name;
    const char* domain;
    bool fetched;
    friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
};

class PromoIconAddress : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PromoIconAddress, OnlyWebAddressesAreFetched) {
    const UrlCase& c = GetParam();
    auto url = App2AppLayer::iconUrl(c.domain, "icon01", ".png");
    EXPECT_EQ(url.has_value(), c.fetched);
    // A refused address has no value to read, so the text is compared for accepted rows only. It
    // must keep the domain as given: the upper-case scheme is accepted but not rewritten.
    if (url) {
        EXPECT_EQ(*url, std::string(c.domain) + "icon01.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PromoIconAddress,
                         ::testing::Values(UrlCase{"Http", "http://example.com/icons/", true},
                                           UrlCase{"Https", "https://example.com/icons/", true},
                                           UrlCase{"UpperCaseScheme", "HTTPS://example.com/", true},
                                           UrlCase{"File", "file:///etc/", false},
                                           UrlCase{"Ftp", "ftp://example.com/", false},
                                           UrlCase{"NoScheme", "example.com/", false},
                                           UrlCase{"Empty", "", false},
                                           UrlCase{"SchemeLookalike", "http:/example.com/", false},
                                           UrlCase{"LeadingSpace", " http://example.com/", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
