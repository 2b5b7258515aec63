// The JSON reader's parse verdicts, and the
// defaults it gives for wrong types, out-of-range numbers and missing data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json.h"

using engine::JsonDocument;
using engine::JsonValue;
using namespace std::string_literals;

namespace {

// Builds a text of depth opening brackets and as many closing ones: nested(2) is "[[]]". The
// argument is therefore the nesting depth itself, and the innermost array is empty.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each row goes through parse as a whole text, and only the verdict is compared. What the accepted
// texts hold is left to the reader tests below.
TEST(JsonParse, Verdicts) {
    struct Case {
        const char* what;
        // A std::string carries its own length, which the NUL rows need. "123\0"s has four
        // characters; taken as a C string it would end at the NUL, leave the valid number 123 and
        // parse.
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"object", R"({"a":1})", true},
        {"whitespace around", " \n{}\t ", true},
        {"NUL after a number", "123\0"s, false},
        {"NUL after an array", "[1]\0junk"s, false},
        {"raw NUL in a string", "[\"a\0b\"]"s, false},
        {"escaped NUL in a string", R"(["a\u0000b"])", true},
        {"trailing garbage", "{} x", false},
        {"two values", "{}{}", false},
        {"line comment", "// c\n{}", false},
        {"block comment", "/* c */ {}", false},
        {"invalid UTF-8", "[\"\xff\"]", false},
        {"truncated UTF-8", "[\"\xe2\x82\"]", false},
        {"empty text", "", false},
        {"depth at the cap", nested(JsonDocument::kMaxDepth), true},
        {"depth past the cap", nested(JsonDocument::kMaxDepth + 1), false},
        {"very deep", nested(200000), false},
        {"very deep objects", std::string(100000, '{'), false},
        {"brackets in strings do not nest", "[\"" + std::string(2000, '[') + "\"]", true},
        {"escaped quote keeps the string open", R"(["\"[[[[[[", 1])", true},
        // Scalars, numbers and strings as the grammar has them.
        {"lone number", "42", true},
        {"lone string", R"("x")", true},
        {"lone null", "null", true},
        {"negative zero", "[-0]", true},
        {"exponent forms", "[1e5, 1E+5, 1e-5, 0.5e0]", true},
        {"number beyond a double is refused, not read as infinity", "[1e999]", false},
        {"escapes", R"(["\" \\ \/ \b \f \n \r \t \u00e9 \ud83d\ude00"])", true},
        {"raw UTF-8", "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]", true},
        {"empty key", R"({"": 1})", true},
        {"leading zero", "[01]", false},
        {"lone minus", "[-]", false},
        {"leading plus", "[+1]", false},
        {"no digits after the point", "[1.]", false},
        {"no digits before the point", "[.5]", false},
        {"empty exponent", "[1e]", false},
        {"hexadecimal", "[0x10]", false},
        {"Infinity", "[Infinity]", false},
        {"NaN", "[NaN]", false},
        {"raw control character in a string", "[\"a\tb\"]", false},
        {"unknown escape", R"(["\x41"])", false},
        {"short unicode escape", R"(["\u12"])", false},
        {"single quotes", "['a']", false},
        {"unterminated string", R"(["abc)", false},
        {"misspelt literal", "[tru]", false},
        {"capitalised literal", "[True]", false},
        {"trailing comma in an array", "[1,]", false},
        {"trailing comma in an object", R"({"a":1,})", false},
        {"missing comma", "[1 2]", false},
        {"missing colon", R"({"a" 1})", false},
        {"unquoted key", "{a:1}", false},
        {"number as key", "{1:1}", false},
        {"unclosed array", "[1", false},
        {"unclosed object", R"({"a":1)", false},
        {"close without open", "]", false},
        {"mismatched brackets", "[}", false},
        {"overlong UTF-8", "[\"\xc0\xaf\"]", false},
        {"UTF-16 surrogate as UTF-8", "[\"\xed\xa0\x80\"]", false},
    };
    // EXPECT lets the loop go on after a wrong verdict, so one run reports all the bad rows. They
    // share a single source line, and the printed label tells them apart.
    for (const auto& c : cases)
        EXPECT_EQ(JsonDocument::parse(c.text).has_value(), c.parses) << c.what;
}

// Shared by both getter tables. "over" and "under" lie one step outside the int32_t range, "big"
// and "u64" are the largest signed and unsigned 64-bit values, and "huger" fits neither. "whole",
// "exp" and "tiny" have integral values but are written with a point or an exponent.
const char* kValues = R"({
    "s": "text", "empty": "", "nulstr": "a\u0000b", "numstr": "12",
    "n": 42, "zero": 0, "neg": -7, "max": 2147483647, "min": -2147483648,
    "over": 2147483648, "under": -2147483649, "big": 9223372036854775807,
    "u64": 18446744073709551615, "huger": 123456789012345678901234567890,
    "f": 1.5, "whole": 1.0, "exp": 1e2, "tiny": -0.0,
    "t": true, "nul": null, "arr": [1, 2], "obj": {"k": "v"}
})";

// getInt must hand back a number only if it is written as an integer and fits int32_t. 1e2 equals
// 100 and still gives the default, and the string "12" is not converted.
TEST(JsonReader, GetIntTable) {
    auto doc = JsonDocument::parse(kValues);
    // An assertion that ends the test here keeps the next line from dereferencing an empty result.
    ASSERT_TRUE(doc);
    JsonValue root = doc->root();
    struct Case {
        const char* key;
        int32_t expected;
    };
    // No member of kValues holds -99, so getting it back proves that the default was used. Zero
    // would not do, because "zero" really holds 0.
    const int32_t def = -99;
    const Case cases[] = {
        {"n", 42},        {"zero", 0},       {"neg", -7},     {"max", 2147483647},
        {"min", INT32_MIN}, {"over", def},   {"under", def},  {"big", def},
        {"u64", def},     {"huger", def},    {"f", def},      {"whole", def},
        {"exp", def},     {"tiny", def},     {"t", def},      {"nul", def},
        {"arr", def},     {"obj", def},      {"s", def},      {"numstr", def},
        {"missing", def},
    };
    for (const auto& c : cases) EXPECT_EQ(root.getInt(c.key, def), c.expected) << c.key;
    EXPECT_EQ(root.getInt("missing"), 0) << "the default default";
}

// getString does not turn numbers or booleans into text. An empty string that is present comes
// back as "", not as the fallback, so it stays distinct from a missing key.
TEST(JsonReader, GetStringTable) {
    auto doc = JsonDocument::parse(kValues);
    ASSERT_TRUE(doc);
    JsonValue root = doc->root();
    struct Case {
        const char* key;
        // Comparing std::string objects covers the bytes after a NUL: "nulstr" must come back with
        // all three characters, not just "a".
        std::string expected;
    };
    const std::string def = "fallback";
    const Case cases[] = {
        {"s", "text"}, {"empty", ""}, {"nulstr", "a\0b"s}, {"numstr", "12"},
        {"n", def},    {"f", def},    {"t", def},          {"nul", def},
        {"arr", def},  {"obj", def},  {"missing", def},
    };
    for (const auto& c : cases) EXPECT_EQ(root.getString(c.key, def), c.expected) << c.key;
    EXPECT_EQ(root.getString("missing"), "");
}

TEST(JsonReader, ValuesThatAreNotObjectsGiveDefaults) {
    auto doc = JsonDocument::parse(R"([{"a": "x"}, 3, "str", null])");
    ASSERT_TRUE(doc);
    JsonValue arr = doc->root();
    // In order: the array itself, a number, a string, a null, an index past the end, a
    // default-built value, a key looked up on an array, and the string "x" found inside the first
    // element. The printed index refers to this order.
    std::vector<JsonValue> receivers = {arr, arr.at(1), arr.at(2), arr.at(3), arr.at(99), JsonValue(),
                                        arr.child("a"), arr.at(0).child("a")};
    for (size_t i = 0; i < receivers.size(); ++i) {
        const JsonValue& v = receivers[i];
        EXPECT_FALSE(v.isObject()) << i;
        EXPECT_TRUE(v.child("a").isMissing()) << i;
        EXPECT_EQ(v.getString("a", "d"), "d") << i;
        EXPECT_EQ(v.getInt("a", 5), 5) << i;
        // Receiver 0 is a real array with four elements, so the checks for an empty size and walk
        // apply only from index 1 on.
        if (i > 0) {
            EXPECT_EQ(v.size(), 0u) << i;
            EXPECT_TRUE(v.at(0).isMissing()) << i;
            int calls = 0;
            v.forEach([&](const JsonValue&) { ++calls; });
            EXPECT_EQ(calls, 0) << i;
        }
    }
    EXPECT_TRUE(arr.at(4).isMissing()) << "one past the end";
    // The cast gives the largest size_t. A bounds check that added one to the index would wrap to
    // 0 and let it through.
    EXPECT_TRUE(arr.at(static_cast<size_t>(-1)).isMissing());
}

TEST(JsonReader, WalksAFeedShapedDocument) {
    auto doc = JsonDocument::parse(R"({
        "enable": 1, "app_icon_domain": "https://cdn.example/icons/", "app_icon_ext": ".png",
        "app_info": [
            {"icon_image": "alpha", "google_play": "com.example.alpha", "percent": 70},
            {"icon_image": 7, "percent": "30"},
            "not an object",
            {"icon_image": "gamma", "percent": 1e9}
        ]})");
    ASSERT_TRUE(doc);
    JsonValue root = doc->root();
    EXPECT_EQ(root.getInt("enable"), 1);
    JsonValue apps = root.child("app_info");
    ASSERT_TRUE(apps.isArray());
    ASSERT_EQ(apps.size(), 4u);
    std::vector<std::pair<std::string, int32_t>> seen;
    // The callback makes no type check of its own. It leans on the getters' defaults, so elements
    // of the wrong shape still leave an entry and the order is kept.
    apps.forEach([&](const JsonValue& app) { seen.emplace_back(app.getString("icon_image"), app.getInt("percent")); });
    // The second element has 7 for a string and "30" for a number, so both fields fall back. The
    // third is no object at all. In the last, 1e9 would fit int32_t but is written with an
    // exponent, so percent is 0.
    std::vector<std::pair<std::string, int32_t>> expected = {{"alpha", 70}, {"", 0}, {"", 0}, {"gamma", 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(apps.at(0).getString("google_play"), "com.example.alpha");
    // Element 2 is a string, so the lookup yields a missing value and a chain of calls needs no
    // check at each step.
    EXPECT_TRUE(root.child("app_info").at(2).child("icon_image").isMissing());
}

// The document dies at the end of the inner block while obj lives on. A value must therefore keep
// the data it reads alive by itself, also for children taken from it later.
TEST(JsonReader, ValuesOutliveTheirDocument) {
    JsonValue obj;
    {
        auto doc = JsonDocument::parse(R"({"obj": {"k": "v", "list": [10, 20]}})");
        ASSERT_TRUE(doc);
        obj = doc->root().child("obj");
    }
    EXPECT_EQ(obj.getString("k"), "v");
    EXPECT_EQ(obj.child("list").size(), 2u);
    EXPECT_EQ(JsonDocument().root().isMissing(), true) << "a default document has no root";
}

}  // namespace
