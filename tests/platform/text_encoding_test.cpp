// UTF-8 <-> UTF-16 conversion used for every string crossing into Java.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

namespace {

// Each name becomes part of a test's name, so it must be unique in its suite and hold only
// letters, digits and underscores.
struct Pair {
    const char* name;
    // Filled from a plain literal, which ends at the first zero byte; a row containing U+0000
    // would need an explicit length.
    std::string utf8;
    std::u16string utf16;
};
// Must stay in the namespace of Pair, where googletest finds it by argument lookup; failures then
// name the row.
void PrintTo(const Pair& p, std::ostream* os) { *os << p.name; }

class WellFormed : public ::testing::TestWithParam<Pair> {};

TEST_P(WellFormed, ConvertsBothWays) {
    const Pair& p = GetParam();
    EXPECT_EQ(utf8ToUtf16(p.utf8), p.utf16);
    EXPECT_EQ(utf16ToUtf8(p.utf16), p.utf8);
}

// The emoji row exercises surrogate pairs: F0 9F 8C B8 is U+1F338, which becomes the two units
// D83C DF38.
INSTANTIATE_TEST_SUITE_P(
    Texts, WellFormed,
    ::testing::Values(Pair{"ascii", "Order 12!", u"Order 12!"},
                      Pair{"japanese", "記憶力トレーニング", u"記憶力トレーニング"},
                      Pair{"chinese", "记忆训练 繁體", u"记忆训练 繁體"},
                      Pair{"emoji", "\xF0\x9F\x8C\xB8 \xF0\x9F\x90\x87", u"\U0001F338 \U0001F407"},
                      Pair{"empty", "", u""},
                      // The edges of each sequence length.
                      Pair{"edges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                           u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checked in one direction only, since U+FFFD does not keep the bytes it replaced.
struct BadUtf8 {
    const char* name;
    std::string bytes;
    std::u16string expected;
};
void PrintTo(const BadUtf8& p, std::ostream* os) { *os << p.name; }

class IllFormedUtf8 : public ::testing::TestWithParam<BadUtf8> {};

TEST_P(IllFormedUtf8, BecomesReplacementCharacters) {
    EXPECT_EQ(utf8ToUtf16(GetParam().bytes), GetParam().expected);
}

// The number of replacements matters. E0 cannot be followed by 80, so E0 80 AF gives three, while
// E3 81 is a valid beginning and gives one. The literal before "A" is split because \x8CA would be
// read as a single hex escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IllFormedUtf8,
    ::testing::Values(BadUtf8{"lone_continuation", "a\x80z", u"a\uFFFDz"},
                      BadUtf8{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      BadUtf8{"overlong_three_byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      BadUtf8{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      BadUtf8{"past_10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      BadUtf8{"invalid_lead", "\xF5\xFF", u"\uFFFD\uFFFD"},
                      // A cut sequence is one replacement; the byte that cut it starts afresh.
                      BadUtf8{"truncated_at_end", "ok\xE3\x81", u"ok\uFFFD"},
                      BadUtf8{"truncated_by_ascii", "\xF0\x9F\x8C" "A", u"\uFFFDA"},
                      BadUtf8{"truncated_by_lead", "\xE3\xE3\x81\x82", u"\uFFFD\u3042"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadUtf16 {
    const char* name;
    std::u16string units;
    std::string expected;
};
void PrintTo(const BadUtf16& p, std::ostream* os) { *os << p.name; }

class IllFormedUtf16 : public ::testing::TestWithParam<BadUtf16> {};

TEST_P(IllFormedUtf16, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(GetParam().units), GetParam().expected);
}

// EF BF BD is U+FFFD in UTF-8. A high surrogate consumes the next unit only if that is a low one,
// so the x after D83C survives, and DF38 D83C gives two replacements.
INSTANTIATE_TEST_SUITE_P(
    Units, IllFormedUtf16,
    ::testing::Values(BadUtf16{"high_at_end", std::u16string(u"1.0") + char16_t(0xD83C), "1.0\xEF\xBF\xBD"},
                      BadUtf16{"low_alone", std::u16string(1, char16_t(0xDF38)) + u"x", "\xEF\xBF\xBDx"},
                      BadUtf16{"high_then_letter", std::u16string(1, char16_t(0xD83C)) + u"x", "\xEF\xBF\xBDx"},
                      BadUtf16{"reversed_pair", std::u16string{char16_t(0xDF38), char16_t(0xD83C)},
                               "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
