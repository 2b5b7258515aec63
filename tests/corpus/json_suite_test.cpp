// The JSON reader against JSONTestSuite: y_ files must parse, n_ files must
// be refused, and i_ files may go either way but must not crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_dir.h"
#include "engine/json.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSuiteDir = corpus_test::corpusRoot() / "jsontestsuite" / "test_parsing";

std::vector<std::string> suiteFiles() {
    std::vector<std::string> names;
    if (!corpus_test::corpusConfigured()) return names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kSuiteDir, ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Touches every value so a tree that parsed but is unsound shows up too.
void walk(const engine::JsonValue& v) {
    (void)v.getString("k");
    (void)v.getInt("k");
    v.forEach(walk);
}

class JsonSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(JsonSuite, VerdictMatchesPrefix) {
    const std::string& name = GetParam();
    std::string text = readBytes(kSuiteDir / name);
    auto doc = engine::JsonDocument::parse(text);
    switch (name[0]) {
    case 'y': EXPECT_TRUE(doc.has_value()) << name << " must parse"; break;
    case 'n': EXPECT_FALSE(doc.has_value()) << name << " must be refused"; break;
    default: break;  // i_: either verdict; reaching here without a crash is the check
    }
    if (doc) walk(doc->root());
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param.substr(0, info.param.size() - 5);  // drop ".json"
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n + "_" + std::to_string(info.index);  // index keeps names unique after mapping
}

INSTANTIATE_TEST_SUITE_P(Files, JsonSuite, ::testing::ValuesIn(suiteFiles()), caseName);
// Without the corpus there are no files and so no instances.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JsonSuite);

TEST(JsonSuiteCorpus, IsPresent) {
    if (!corpus_test::corpusConfigured()) GTEST_SKIP() << corpus_test::kNotConfigured;
    // An empty directory would silently instantiate no cases above.
    auto files = suiteFiles();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](auto& f) { return f[0] == 'y'; })) << kSuiteDir;
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](auto& f) { return f[0] == 'n'; })) << kSuiteDir;
}

}  // namespace
