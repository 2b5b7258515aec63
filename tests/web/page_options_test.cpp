// The page's query string read as the desktop's options.
#include <gtest/gtest.h>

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

}  // namespace
