// The localized text table: the language directory, loading once, retrying
// while the file is missing or empty, lookups from two threads, and the
// checked formats that fall back to the key.
#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <thread>

#include "engine/services.h"
#include "temp_dir.h"
#include "util/LocalizedKeys.h"
#include "util/LocalizedString.h"

namespace fs = std::filesystem;

namespace {

// Exercises the text table against string files written to a temporary directory. A fixture test
// writes files, sets a language if English won't do, and then looks keys up; the first successful
// lookup fills a table that later lookups share. That table, the search paths and the language
// override are process-wide, so the fixture sets them up before a test and clears them after it.
// The tests of languageDirectory and of the key list need no files and run without the fixture.
class Localized : public ::testing::Test {
protected:
    void SetUp() override {
        // A table left loaded by an earlier test would answer the lookups before this test's files
        // were read.
        resetLocalizedStringsForTests();
        engine::FileUtils::instance().setSearchPaths({assets_.path().string()});
        engine::overrideLanguage(engine::Language::English);
    }
    void TearDown() override {
        resetLocalizedStringsForTests();
        engine::FileUtils::instance().setSearchPaths({});
        engine::overrideLanguage(std::nullopt);
    }
    void write(const std::string& dir, const std::string& content, const char* name = "Localizable.strings") {
        fs::create_directories(assets_.path() / dir);
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the next lookup. Opening it truncates, so a second write to the same name
        // replaces the first.
        std::ofstream(assets_.path() / dir / name, std::ios::binary) << content;
    }
    size_t timesOnSearchPath(const std::string& dir) const {
        size_t n = 0;
        // A path ending in a slash has an empty filename(), and the directory name is then found
        // one level up through parent_path(). Both spellings count.
        for (const auto& p : engine::FileUtils::instance().searchPaths())
            if (fs::path(p).filename() == dir || fs::path(p).parent_path().filename() == dir) ++n;
        return n;
    }

    TempDir assets_;
};

}  // namespace

TEST(LanguageDirectory, ChosenFromTheDeviceLanguage) {
    EXPECT_STREQ(languageDirectory(engine::Language::ChineseSimplified), "zh-Hans.lproj");
    EXPECT_STREQ(languageDirectory(engine::Language::ChineseTraditional), "zh-Hant.lproj");
    EXPECT_STREQ(languageDirectory(engine::Language::Japanese), "ja.lproj");
    EXPECT_STREQ(languageDirectory(engine::Language::English), "en.lproj");
    EXPECT_STREQ(languageDirectory(engine::Language::Other), "en.lproj");
}

TEST_F(Localized, ReadsTheDeviceLanguagesFileAndAppendsItsDirectory) {
    write("en.lproj", "\"Hello\" = \"Hello\";");
    write("ja.lproj", "\"Hello\" = \"こんにちは\";");
    write("zh-Hans.lproj", "\"Hello\" = \"你好\";");
    write("zh-Hant.lproj", "\"Hello\" = \"您好\";");
    // This file exists in the Japanese directory alone, so finding it by bare name shows that the
    // directory has joined the search path.
    write("ja.lproj", "png", "only_here.png");
    const struct {
        engine::Language language;
        const char* dir;
        const char* text;
    } cases[] = {
        {engine::Language::Japanese, "ja.lproj", "こんにちは"},
        {engine::Language::ChineseSimplified, "zh-Hans.lproj", "你好"},
        {engine::Language::ChineseTraditional, "zh-Hant.lproj", "您好"},
        {engine::Language::Other, "en.lproj", "Hello"},
    };
    for (const auto& c : cases) {
        // Without the reset, the table built for the previous language would keep answering.
        resetLocalizedStringsForTests();
        engine::overrideLanguage(c.language);
        EXPECT_STREQ(LocalizedString("Hello", ""), c.text);
        auto& files = engine::FileUtils::instance();
        // The assets directory plus one language directory. The count stays at 2 through the loop
        // because the reset also takes the previous language's directory off the path.
        EXPECT_EQ(files.searchPaths().size(), 2u);
        EXPECT_EQ(timesOnSearchPath(c.dir), 1u);
        // Later asset lookups also search the language directory.
        EXPECT_EQ(files.isFileExist("only_here.png"), c.language == engine::Language::Japanese) << c.dir;
    }
}

TEST_F(Localized, MissingKeyGivesTheFallbackItself) {
    write("en.lproj", "\"A\" = \"a\";");
    const char* fallback = "PlayOrderInfoLevel";
    // EXPECT_EQ on two const char* compares addresses: the caller gets its own fallback pointer
    // back, not a copy.
    EXPECT_EQ(LocalizedString(fallback, fallback), fallback);
    EXPECT_STREQ(LocalizedString("a", "?"), "?");  // keys are case-sensitive
    EXPECT_STREQ(LocalizedString("A", nullptr), "a");
    EXPECT_STREQ(LocalizedString(nullptr, "fb"), "fb");
    // With neither an entry nor a fallback the result is an empty string, so callers need not
    // check for null.
    EXPECT_STREQ(LocalizedString("B", nullptr), "");
}

TEST_F(Localized, MissingOrEmptyFileRetriesUntilItCanBeRead) {
    EXPECT_STREQ(LocalizedString("A", "fallback"), "fallback");
    // Asking again gives the same answer, and the lookups below show that an early failure does
    // not settle the matter for good.
    EXPECT_STREQ(LocalizedString("A", "fallback"), "fallback");
    write("en.lproj", "");
    EXPECT_STREQ(LocalizedString("A", "fallback"), "fallback");
    // Text that yields no entries counts as an empty file, so the table stays unloaded and the
    // next lookup tries again.
    write("en.lproj", "no entries here;");
    EXPECT_STREQ(LocalizedString("A", "fallback"), "fallback");
    // The retries appended the directory only once.
    EXPECT_EQ(timesOnSearchPath("en.lproj"), 1u);
    write("en.lproj", "\"A\" = \"a\";");
    EXPECT_STREQ(LocalizedString("A", "fallback"), "a");
}

TEST_F(Localized, TableIsBuiltOnceAndItsTextsStayPut) {
    write("en.lproj", "\"A\" = \"first\";\"B\" = \"b\";");
    const char* a = LocalizedString("A", "");
    EXPECT_STREQ(a, "first");
    write("en.lproj", "\"A\" = \"changed\";\"C\" = \"c\";");
    // The same address, not just the same text: the stored string was neither rebuilt nor moved,
    // so callers may hold on to the pointer.
    EXPECT_EQ(LocalizedString("A", ""), a);
    // C exists only in the rewritten file, so the fallback shows that the file was not read again.
    EXPECT_STREQ(LocalizedString("C", "none"), "none");
    EXPECT_STREQ(LocalizedString("B", ""), "b");
}

TEST_F(Localized, TwoThreadsAskingFirstBuildTheTableOnce) {
    write("en.lproj", "\"A\" = \"a\";\"B\" = \"b\";");
    constexpr int kThreads = 8;
    // Holds the threads until all eight have arrived, so that their first lookups overlap and
    // compete to build the table.
    std::latch start(kThreads);
    // Sized before the threads start. Each thread appends to its own element, so no lock is
    // needed.
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 200; ++i) seen[t] += LocalizedString(i % 2 ? "A" : "B", "?");
        });
    // The joins must come before seen is read, as they make the threads' writes visible here.
    for (auto& th : threads) th.join();
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += i % 2 ? "a" : "b";
    for (const auto& s : seen) EXPECT_EQ(s, expected);
    // A second build would have been free to append the directory again.
    EXPECT_EQ(timesOnSearchPath("en.lproj"), 1u);
}

namespace {

// Calls LocalizedFormat with fixed arguments of the signature's kinds.
std::string formatWith(const char* key, const char* signature) {
    // Arguments to a variadic call are fixed at compile time, so each signature needs its own
    // branch. As a std::string, the signature is compared by text and not by address.
    const std::string sig = signature;
    if (sig == "") return LocalizedFormat(key, key, signature);
    if (sig == "i") return LocalizedFormat(key, key, signature, 7);
    // 3 and 16 serve two texts: "%d / %d" gives 3 / 16 and "%d.%02d" gives 3.16.
    if (sig == "ii") return LocalizedFormat(key, key, signature, 3, 16);
    // 50.26 printed with %.1f becomes 50.3, so the expected text also shows the rounding.
    if (sig == "d") return LocalizedFormat(key, key, signature, 50.26);
    if (sig == "ss") return LocalizedFormat(key, key, signature, "12", "34");
    // A new signature in the table without a branch here fails the test with its name.
    ADD_FAILURE() << "no arguments for signature " << sig;
    return "";
}

}  // namespace

TEST_F(Localized, FormatsOnlyTextsThatMatchTheirArguments) {
    // The key doubles as the fallback, so a refused or absent text shows up as the key. The %999d
    // row pads 7 with 998 spaces, and the whole 1005-character result must come back uncut.
    const struct {
        const char* key;
        const char* text;  // nullptr: not in the file
        const char* signature;
        std::string expected;
    } cases[] = {
        {"PlayOrderInfoLevel", "Level %d", "i", "Level 7"},
        {"PlayOrderTipClick", "%d / %d", "ii", "3 / 16"},
        {"PlayOrderShareText03", "Better than %.1f%% of players", "d", "Better than 50.3% of players"},
        {"PlayPositionShareText02", "タイムは%s.%s秒！", "ss", "タイムは12.34秒！"},
        {"NotificationMessage04", "Best %d.%02d s", "ii", "Best 3.16 s"},
        {"PlayOrderShareText04", "100%% fun", "", "100% fun"},
        {"PlayMatrixInfoScore", "Score %s", "i", "PlayMatrixInfoScore"},
        {"PlayMatrixInfoStart", "%d%n", "i", "PlayMatrixInfoStart"},
        {"PlayMatrixTipClick", "%d", "ii", "PlayMatrixTipClick"},
        {"PlayOrderInfoStart", "%d %d", "i", "PlayOrderInfoStart"},
        {"PlayOrderShareText01", "%*d", "i", "PlayOrderShareText01"},
        {"PlayOrderShareText02", nullptr, "i", "PlayOrderShareText02"},
        {"NotificationMessage03", "Level %999d", "i", "Level " + std::string(998, ' ') + "7"},
    };
    std::string file;
    for (const auto& c : cases)
        if (c.text) file += std::string("\"") + c.key + "\" = \"" + c.text + "\";\n";
    // All rows go into one file before the first lookup, because the table is not read again once
    // loaded.
    write("en.lproj", file);
    for (const auto& c : cases) EXPECT_EQ(formatWith(c.key, c.signature), c.expected) << c.key;
}

TEST_F(Localized, FormatWithoutAnyStringFileShowsTheFallback) {
    // The fallback comes back as it is, with the argument 3 unused.
    EXPECT_EQ(LocalizedFormat("PlayOrderInfoLevel", "PlayOrderInfoLevel", "i", 3), "PlayOrderInfoLevel");
    EXPECT_EQ(LocalizedFormat("MenuHintOrder", "", ""), "");
}

TEST(LocalizedKeys, EveryFormatKeyHasAValidSignature) {
    for (const auto& entry : kLocalizedKeys) {
        std::string sig = entry.signature;
        // npos means no letter outside i, d and s. An empty signature passes too, as a format may
        // take no arguments.
        EXPECT_EQ(sig.find_first_not_of("ids"), std::string::npos) << entry.key;
        if (!entry.isFormat) {
            EXPECT_TRUE(sig.empty()) << entry.key;
        }
        // Compares addresses, so a key listed twice would fail: the lookup can return just one of
        // the two entries.
        EXPECT_EQ(findLocalizedKey(entry.key), &entry);
    }
    EXPECT_EQ(findLocalizedKey("NoSuchKey"), nullptr);
}
