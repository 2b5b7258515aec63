// The desktop command line: every option, every bad value.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../util/temp_dir.h"
#include "app/CommandLine.h"
#include "app/Runtime.h"

namespace {

// Calls the argument parser and the data folder functions directly, so no game is started here. A
// table of argument lists goes through one parameterized test that looks at acceptance and at the
// error's wording, while the plain tests compare parsed fields, the window range text and the
// chosen folders. A parse result holds either options or an error line, and the tests read the
// side they expect.
struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* errorMentions;  // part of the one-line error, when !ok
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ParseOrRefuseWithOneClearLine) {
    const Case& c = GetParam();
    auto r = parseCommandLine(c.args);
    EXPECT_EQ(r.options.has_value(), c.ok);
    if (!c.ok) {
        EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "the error must be one line";
    }
}

// Limits are tried from both sides: 180x320 passes while 179x320 and 180x319 fail, and 4294967295,
// the largest 32-bit unsigned value, passes while one more fails. A row with an option name alone
// covers a missing value.
INSTANTIATE_TEST_SUITE_P(
    Desktop, CommandLineCases,
    ::testing::Values(Case{{}, true, ""}, Case{{"--lang", "ja"}, true, ""}, Case{{"--lang", "zh-Hant"}, true, ""},
                      Case{{"--lang", "xx"}, false, "--lang"}, Case{{"--lang"}, false, "--lang"},
                      Case{{"--window", "540x960"}, true, ""}, Case{{"--window", "0x0"}, false, "--window"},
                      Case{{"--window", "540"}, false, "--window"}, Case{{"--window", "axb"}, false, "--window"},
                      Case{{"--window", "180x320"}, true, ""}, Case{{"--window", "180x319"}, false, "--window"},
                      Case{{"--window", "179x320"}, false, "--window"}, Case{{"--window", "90x160"}, false, "--window"},
                      Case{{"--window", "16384x16384"}, true, ""}, Case{{"--window", "16385x960"}, false, "--window"},
                      Case{{"--seed", "42"}, true, ""}, Case{{"--seed", "4294967295"}, true, ""},
                      Case{{"--seed", "4294967296"}, false, "--seed"}, Case{{"--seed", "abc"}, false, "--seed"},
                      Case{{"--seed", "-3"}, false, "--seed"}, Case{{"--feed-url", "https://x.test/f.json"}, true, ""},
                      Case{{"--feed-url", "file:///etc/passwd"}, false, "--feed-url"},
                      Case{{"--data-dir", ""}, false, "--data-dir"}, Case{{"--demo"}, false, "--demo"},
                      Case{{"--frobnicate"}, false, "--frobnicate"}));

// The size the window really keeps to is the one --help and the error name
// (the manual page is made from --help).
TEST(CommandLine, TheWindowLimitIsSaidTheSameEverywhere) {
    const std::string range = "from 180x320 to 16384x16384";
    EXPECT_EQ(windowSizeRange(), range);
    // The spaces are part of the match, so realigning the help's columns means changing this text
    // too.
    EXPECT_NE(commandLineHelp().find("--window WxH       window size in points, " + range), std::string::npos)
        << commandLineHelp();
    EXPECT_NE(parseCommandLine({"--window", "90x160"}).error.find(range), std::string::npos);
}

TEST(CommandLine, ValuesLandInTheirFields) {
    // --fullscreen stands right before --seed on purpose: a flag that swallowed the next word
    // would lose the seed checked below.
    auto r = parseCommandLine({"--lang", "zh-Hans", "--data-dir", "/tmp/d", "--window", "720x1280", "--fullscreen",
                               "--seed", "9", "--feed-url", "http://127.0.0.1:1/f", "--mute", "--demo", "/tmp/o"});
    ASSERT_TRUE(r.options);
    const auto& o = *r.options;
    EXPECT_EQ(o.language, engine::Language::ChineseSimplified);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_TRUE(o.fullscreen && o.mute);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.feedUrl, "http://127.0.0.1:1/f");
    EXPECT_EQ(o.demoDir, "/tmp/o");
}

TEST(CommandLine, DefaultDataDirFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, because changing the environment may invalidate the pointer
    // getenv returned.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(defaultDataDir(), "/xdg/data/brindlecap");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(defaultDataDir(), "/home/player/.local/share/brindlecap");
    // Put back only if it was set; otherwise the unsetenv above has already restored the earlier
    // state.
    if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(CommandLine, DataDirIsCreatedOrRefusedPlainly) {
    // A folder of this run's own: a fixed name, once made by another user,
    // would fail the test for everyone else.
    TempDir base;
    // Neither a nor a/b exists yet, so the call has to create the parent as well.
    std::string nested = (base.path() / "a/b").string();
    // An empty result means the folder is ready; anything else is the reason it is not.
    EXPECT_EQ(prepareDataDir(nested), "");
    // /proc takes no new folders, even from root, so this refusal doesn't depend on who runs the
    // tests.
    EXPECT_NE(prepareDataDir("/proc/brindlecap-cannot-be-here"), "");
}

}  // namespace
