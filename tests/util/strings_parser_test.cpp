// The string-file reader: trim, the character-set split and the parser,
// on the file format's own examples and the pieces at the edges.
#include <gtest/gtest.h>

#include "util/LocalizedString.h"
#include "util/ShownText.h"

using Table = std::map<std::string, std::string>;
using Pieces = std::vector<std::string>;

struct ParseCase {
    // Ends up in the test's own name, so it must stay unique once every character that is not a
    // letter or digit has become an underscore.
    const char* name;
    std::string content;
    // A map holds each key once and in sorted order, so a case can show which duplicate won but
    // not the order of entries in the file.
    Table expected;
};

class ParseStrings : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseStrings, GivesTheExpectedTable) {
    // Whole tables are compared, so an unexpected extra entry fails a case just as a missing one
    // does.
    EXPECT_EQ(parseStrings(GetParam().content), GetParam().expected);
}

// Two lookalike cases differ because of how empty pieces are treated. In "K" = ; nothing but
// trimmable characters follows the '=', and the entry is dropped. In "K" = = "v"; the space
// between the two signs is a piece of its own, trimmed to an empty text, so K is kept with "" and
// v is ignored as the third piece.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParseStrings,
    ::testing::Values(
        ParseCase{"quoted", "\"Key\" = \"Text\";", {{"Key", "Text"}}},
        ParseCase{"unquoted", "Key=Text;", {{"Key", "Text"}}},
        ParseCase{"apostrophes", "'Key' = 'Text';", {{"Key", "Text"}}},
        ParseCase{"no closing semicolon", "\"Key\" = \"Text\"", {{"Key", "Text"}}},
        ParseCase{"second equals drops the rest", "\"K\" = \"a=b\";", {{"K", "a"}}},
        ParseCase{"first duplicate wins", "\"K\" = \"first\";\n\"K\" = \"second\";", {{"K", "first"}}},
        // Inside the entry a comment becomes part of the key...
        ParseCase{"comment joins the key", "/* note */ \"K\" = \"v\";", {{"/* note */ \"K", "v"}}},
        // ...but one closed by its own ';' is an entry without '=' and is dropped.
        ParseCase{"comment as its own entry", "/* note */;\n\"K\" = \"v\";", {{"K", "v"}}},
        ParseCase{"line break inside a text", "\"K\" = \"line one\nline two\";", {{"K", "line one\nline two"}}},
        ParseCase{"inner quotes and spaces stay", "\"K\" = \"say \"hi\" now\";", {{"K", "say \"hi\" now"}}},
        ParseCase{"backslash is ordinary", "\"K\" = \"a\\\"b\";", {{"K", "a\\\"b"}}},
        ParseCase{"semicolon ends the text", "\"K\" = \"a;b\";", {{"K", "a"}}},
        ParseCase{"entry without equals", "\"K\" \"v\";\"L\"=\"w\";", {{"L", "w"}}},
        ParseCase{"nothing before equals", "= \"v\";", {}},
        ParseCase{"nothing after equals", "\"K\" = ;", {}},
        ParseCase{"empty text between two equals", "\"K\" = = \"v\";", {{"K", ""}}},
        ParseCase{"CRLF lines", "\"A\" = \"1\";\r\n\"B\" = \"2\";\r\n", {{"A", "1"}, {"B", "2"}}},
        ParseCase{"empty file", "", {}},
        ParseCase{"only separators", " ;;\n; ", {}},
        ParseCase{"Japanese", "\"MenuHintOrder\" = \"順番を\n覚えよう\";", {{"MenuHintOrder", "順番を\n覚えよう"}}},
        ParseCase{"Chinese", "\"MenuHintMatrix\" = \"记住兔子的位置\";\n\"OptionWeekSun\" = \"週日\";",
                  {{"MenuHintMatrix", "记住兔子的位置"}, {"OptionWeekSun", "週日"}}},
        ParseCase{"format text", "\"PlayOrderShareText03\" = \"%.1f%% of players\";",
                  {{"PlayOrderShareText03", "%.1f%% of players"}}},
        // A text longer than a screen shows would cost seconds to lay out.
        ParseCase{"text longer than a screen is cut", "\"K\" = \"" + std::string(30000, 'w') + "\";",
                  {{"K", std::string(kMaxShownCodePoints, 'w')}}}),
    [](const auto& info) {
        std::string name;
        // isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast. GoogleTest takes only letters, digits and underscores here: "CRLF
        // lines" becomes "CRLF_lines".
        for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

struct SplitCase {
    std::string text;
    // A set of single characters, not one separator string: "=;" cuts "k=v;x" at both signs into
    // three pieces, and an empty set cuts nowhere.
    std::string delimiters;
    Pieces expected;
};

// Emptiness is judged before trimming. "a;;b" has nothing between its delimiters and gives two
// pieces, while the quoted blank in the a, "", b case has characters there, so it survives as an
// empty middle piece.
TEST(SplitBySet, PiecesAreTrimmedAndEmptyRunsSkipped) {
    const SplitCase cases[] = {
        {"a; b ;;c", ";", {"a", "b", "c"}},
        {" ' ;x", ";", {"", "x"}},
        {";a", ";", {"a"}},
        {"a;", ";", {"a"}},
        {"a;;b", ";", {"a", "b"}},
        {";;", ";", {}},
        {"", ";", {}},
        {" \t\"' ", ";", {""}},
        {"a;\"\";b", ";", {"a", "", "b"}},
        {"k=v;x", "=;", {"k", "v", "x"}},
        {"no delimiter", ";", {"no delimiter"}},
        {"a b", "", {"a b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.delimiters), c.expected) << '"' << c.text << '"';
}

// Trimming stops at the first character outside the set from either end, so the quote inside a "b
// stays. An empty set removes nothing.
TEST(Trim, RemovesSetCharactersAtBothEndsOnly) {
    const struct {
        std::string text;
        const char* set;
        std::string expected;
    } cases[] = {
        {"  x  ", " ", "x"},
        {"", kStringsTrimSet, ""},
        {"\"\"", kStringsTrimSet, ""},
        {" \t\v\r\n\"'", kStringsTrimSet, ""},
        {"\"a \"b\"\n", kStringsTrimSet, "a \"b"},
        {"xxaxx", "x", "a"},
        {"abc", "", "abc"},
    };
    // The quote marks around the text make blank or empty inputs visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(trim(c.text, c.set), c.expected) << '"' << c.text << '"';
}
