// The small text helpers of UtilitiesFunc: digits, decimal text,
// comparison and the two splits used on times and settings texts.
#include <gtest/gtest.h>

#include <cstdint>

#include "util/UtilitiesFunc.h"

TEST(TextHelpers, DigitsNumbersAndComparison) {
    EXPECT_EQ(UtilitiesFunc::charToInt('7'), 7);
    EXPECT_EQ(UtilitiesFunc::charToInt('0'), 0);
    // 'a' is 97 and '0' is 48, hence 49: a character that is no digit is not rejected, so callers
    // must check first.
    EXPECT_EQ(UtilitiesFunc::charToInt('a'), 49);
    EXPECT_EQ(UtilitiesFunc::intToString(-42), "-42");
    EXPECT_EQ(UtilitiesFunc::intToString(0), "0");
    // The magnitude of this value does not fit in an int32_t, so a conversion that negated first
    // would overflow.
    EXPECT_EQ(UtilitiesFunc::intToString(INT32_MIN), "-2147483648");
    EXPECT_TRUE(UtilitiesFunc::compareString("", ""));
    EXPECT_FALSE(UtilitiesFunc::compareString("ab", "abc"));
    // The explicit length 3 keeps the bytes after the NUL, and the comparison must see them; one
    // that stopped at the NUL would call these equal.
    EXPECT_FALSE(UtilitiesFunc::compareString(std::string("a\0b", 3), std::string("a\0c", 3)));
    EXPECT_TRUE(UtilitiesFunc::compareString("1.0.0", "1.0.0"));
}

// Each occurrence found adds one piece, empty ones included: three "--" in "a--b----c" give four
// pieces, and an empty text gives one.
TEST(TextHelpers, SplitByDelimiterString) {
    using P = std::vector<std::string>;
    const struct {
        std::string text, delimiter;
        P expected;
    } cases[] = {
        {"12.34", ".", {"12", "34"}},
        {"12.", ".", {"12", ""}},
        {"", ".", {""}},
        {"1..2", ".", {"1", "", "2"}},
        {".5", ".", {"", "5"}},
        {"a--b----c", "--", {"a", "b", "", "c"}},
        {"aaa", "aa", {"", ""}},  // occurrences do not overlap
        {"no dot", ".", {"no dot"}},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilitiesFunc::split(c.text, c.delimiter), c.expected) << c.text;
}

// Unlike the string overload, an empty last piece is dropped: "a," gives one piece here but "12."
// gives two there, and an empty text gives none.
TEST(TextHelpers, SplitByCharacter) {
    using P = std::vector<std::string>;
    const struct {
        std::string text;
        P expected;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
        {",,", {"", ""}},
        {"", {}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilitiesFunc::split(c.text, ','), c.expected) << c.text;
}
