// The page's query string read as the desktop's options.
#include <gtest/gtest.h>

#include <utility>

#include "page_options.h"

namespace {

using engine::Language;

TEST(PageOptions, SeedAndLanguageAsOnTheCommandLine) {
    struct Case {
        const char* query;
        std::optional<uint32_t> seed;
        std::optional<Language> language;
        size_t problems;
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt, 0},
        {"?seed=42&lang=ja", 42u, Language::Japanese, 0},
        {"seed=4294967295", 4294967295u, std::nullopt, 0},
        {"?lang=zh-Hant&other=1&seed", std::nullopt, Language::ChineseTraditional, 1},
        {"?lang=zh%2DHans", std::nullopt, Language::ChineseSimplified, 0},
        {"?seed=-1&lang=xx", std::nullopt, std::nullopt, 2},
        {"?seed=4294967296", std::nullopt, std::nullopt, 1},
        {"?seed=1&seed=2", 2u, std::nullopt, 0},
        {"?seed=%zz", std::nullopt, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        PageOptions o = pageOptionsFromQuery(c.query);
        EXPECT_EQ(o.seed, c.seed);
        EXPECT_EQ(o.language, c.language);
        EXPECT_EQ(o.problems.size(), c.problems);
    }
}

// A link must not point the game's feed at someone else's server.
TEST(PageOptions, OnlyLoopbackFeedsAreTaken) {
    struct Case {
        const char* query;
        const char* feed;
    };
    const Case cases[] = {
        {"?feed=http%3A%2F%2F127.0.0.1%3A8123%2Ffeed.json", "http://127.0.0.1:8123/feed.json"},
        {"?feed=http://localhost:9000/f", "http://localhost:9000/f"},
        {"?feed=http://[::1]:80/", "http://[::1]:80/"},
        {"?feed=http://127.0.0.1.evil.example/f", ""},
        {"?feed=http://localhost@evil.example/f", ""},
        {"?feed=https://feeds.example/f", ""},
        {"?feed=http://127.0.0.1:/f", ""},
        {"?feed=javascript:alert(1)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        PageOptions o = pageOptionsFromQuery(c.query);
        EXPECT_EQ(o.feedUrl, c.feed);
        EXPECT_EQ(o.problems.size(), *c.feed ? 0u : 1u);
    }
}

// A console line shows a refused value escaped and cut short: a NUL does
// not end it and a long value is not echoed whole.
TEST(PageOptions, RefusedValuesAreShownEscapedAndShort) {
    PageOptions o = pageOptionsFromQuery("?lang=%00ja%1b[31m");
    ASSERT_EQ(o.problems.size(), 1u);
    EXPECT_EQ(o.problems[0], "lang '\\x00ja\\x1b[31m': unknown language (use en, ja, zh-Hans or zh-Hant)");

    o = pageOptionsFromQuery("?seed=" + std::string(10000, '7'));
    ASSERT_EQ(o.problems.size(), 1u);
    EXPECT_NE(o.problems[0].find("'" + std::string(64, '7') + "... (9936 more bytes)'"), std::string::npos)
        << o.problems[0];
    EXPECT_LT(o.problems[0].size(), 160u);

    o = pageOptionsFromQuery("?feed=https://x.example/%0a%0d");
    ASSERT_EQ(o.problems.size(), 1u);
    EXPECT_NE(o.problems[0].find("'https://x.example/\\x0a\\x0d'"), std::string::npos) << o.problems[0];
}

TEST(PageOptions, PrintableValueKeepsTextAndEscapesTheRest) {
    EXPECT_EQ(printableValue("zh-Hans"), "zh-Hans");
    // Whole characters are kept and counted as one each.
    EXPECT_EQ(printableValue("\xe9\xa0\x86\xe7\x95\xaa"), "\xe9\xa0\x86\xe7\x95\xaa");
    EXPECT_EQ(printableValue("\xe9\xa0\x86\xe7\x95\xaa", 1), "\xe9\xa0\x86... (3 more bytes)");
    // A backslash is doubled, so an escape in the value cannot pass for one of ours.
    EXPECT_EQ(printableValue("a\\x00"), "a\\\\x00");
    // A space is text; broken UTF-8 (a lone continuation byte, a cut-off
    // sequence), overlong forms, a surrogate, code points past U+10FFFF, DEL
    // and a C1 control are bytes.
    EXPECT_EQ(printableValue("a b~"), "a b~");
    const std::pair<const char*, const char*> bytes[] = {
        {"\xff\xc3", "\\xff\\xc3"},
        {"\x80", "\\x80"},
        {"\xe0\x80\x80", "\\xe0\\x80\\x80"},
        {"\xf0\x80\x80\x80", "\\xf0\\x80\\x80\\x80"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
        {"\x7f\xc2\x85", "\\x7f\\xc2\\x85"},
    };
    for (const auto& [value, shown] : bytes) EXPECT_EQ(printableValue(value), shown) << shown;
    // Their well-formed neighbours are kept.
    EXPECT_EQ(printableValue("\xe0\xa0\x80\xed\x9f\xbf\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\xc2\xa0"),
              "\xe0\xa0\x80\xed\x9f\xbf\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\xc2\xa0");
    EXPECT_EQ(printableValue(std::string(64, 'a')), std::string(64, 'a'));
    EXPECT_EQ(printableValue(std::string(65, 'a')), std::string(64, 'a') + "... (1 more bytes)");
    EXPECT_EQ(printableValue(""), "");
}

}  // namespace
