// The string files the game ships: every key the game asks for is there in
// every language, no entry is misspelt, and every format text takes exactly
// the arguments its callers pass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "util/LocalizedKeys.h"
#include "util/LocalizedString.h"

namespace {

// Checks the shipped string files against kLocalizedKeys in both directions, once per language
// directory. The path is built from the source directory and the test parameter, and the parsed
// table is then compared with the key list. A file that cannot be opened reads as empty text,
// which table() reports.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

class ShippedStrings : public ::testing::TestWithParam<const char*> {
protected:
    std::map<std::string, std::string> table() const {
        std::string path = std::string(BRINDLE_SOURCE_DIR) + "/assets/" + GetParam() + "/Localizable.strings";
        std::string content = readFile(path);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns a map.
        EXPECT_FALSE(content.empty()) << path;
        return parseStrings(content);
    }
};

}  // namespace

TEST_P(ShippedStrings, HaveEveryKeyWithMatchingConversions) {
    const auto texts = table();
    for (const auto& entry : kLocalizedKeys) {
        auto it = texts.find(entry.key);
        // Must stop here on a missing key, since the iterator is dereferenced next.
        ASSERT_NE(it, texts.end()) << entry.key;
        EXPECT_FALSE(it->second.empty()) << entry.key;
        if (entry.isFormat) {
            EXPECT_TRUE(formatAccepts(it->second.c_str(), entry.signature)) << entry.key << ": " << it->second;
        }
    }
}

TEST_P(ShippedStrings, HoldNoKeyTheGameNeverAsksFor) {
    for (const auto& [key, text] : table()) EXPECT_NE(findLocalizedKey(key.c_str()), nullptr) << key;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedStrings,
                         ::testing::Values("en.lproj", "ja.lproj", "zh-Hans.lproj", "zh-Hant.lproj"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // zh-Hans.lproj becomes zh_Hans_lproj.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
