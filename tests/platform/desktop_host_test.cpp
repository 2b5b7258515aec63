// The desktop host: the reminders file, shared results, store addresses,
// exit and the version name.
#include "platform/desktop_host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/director.h"
#include "desktop_fixture.h"
#include "memory_store.h"

namespace fs = std::filesystem;

namespace {

using desktop_test::FixedClock;
using desktop_test::kNow;
using desktop_test::readFile;

// Gives a test a real host working in its own temporary directory, with the outlets to the desktop
// replaced by recorders. Tests call the host, then look at two places: the files it left under
// dir, and the vectors the outlets filled. Nothing here starts a browser or touches the real
// clipboard.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/brindle-desktop-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // With the clock stopped at kNow, due times and the names of shared files can be written
        // out as constants in the tests.
        engine::setWallClock(std::make_shared<FixedClock>());
        host = makeHost();
    }
    void TearDown() override {
        // The clock is set for the whole program, not for one fixture, so it is taken back here.
        engine::setWallClock(nullptr);
        fs::remove_all(dir);
    }
    // Can be called again within a test to play a second start of the program on the same
    // directory. The callbacks capture the fixture, so a second host adds to the same records as
    // the first.
    std::shared_ptr<platform::JavaSide> makeHost() {
        platform::DesktopOutlets out;
        out.openAddress = [this](const std::string& url) { opened.push_back(url); };
        out.notify = [this](const std::string& title, const std::string& body) {
            notes.push_back(title + ": " + body);
            return true;
        };
        // The text is recorded even when clipboardWorks is false; only the answer the host gets
        // tells it that the copy failed.
        out.copyText = [this](const std::string& text) {
            clipboard.push_back(text);
            return clipboardWorks;
        };
        return platform::makeDesktopHost(dir, out);
    }
    // Reads the file through the directory alone, without asking the host, so a reminder counts
    // only once it is on disk.
    std::vector<platform::DesktopReminder> reminders() { return platform::readDesktopReminders(dir); }
    // The extension is given with its dot. A missing directory sets ec and yields an empty list
    // instead of throwing, so this also works before a first share. Directory order is
    // unspecified: tests compare the count, or take the first entry after checking that there is
    // just one.
    std::vector<fs::path> shared(const std::string& ext) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(fs::path(dir) / "shared", ec))
            if (e.path().extension() == ext) out.push_back(e.path());
        return out;
    }

    std::string dir;
    std::vector<std::string> opened, notes, clipboard;
    bool clipboardWorks = true;
    // Declared last and so destroyed first, while the strings and vectors its callbacks write to
    // still exist.
    std::shared_ptr<platform::JavaSide> host;
};

TEST_F(DesktopHostTest, ReminderWithTheSameIdReplacesTheEarlierOne) {
    // The arguments are message, key, delay in seconds and id. The delay counts from the clock's
    // present, so the file holds an absolute time.
    host->showLocalNotification("first", "NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3", 60, 103);
    host->showLocalNotification("other", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 86400, 1);
    host->showLocalNotification("second", "NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3", 41400, 103);
    auto r = reminders();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].id, 1);
    EXPECT_EQ(r[1].id, 103);
    EXPECT_EQ(r[1].key, "NOTIKEY_TOLVANE_BRINDLECAP_WEEK_3");
    EXPECT_EQ(r[1].message, "second");
    // The later delay has replaced the 60 seconds as well as the text: 1706695200 + 41400 =
    // 1706736600.
    EXPECT_EQ(r[1].dueUnixSeconds, kNow + 41400);
}

TEST_F(DesktopHostTest, CancelRemovesOnlyThatReminder) {
    host->showLocalNotification("a", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 86400, 1);
    host->showLocalNotification("b", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_2", 172800, 2);
    host->cancelLocalNotification("NOTIKEY_TOLVANE_BRINDLECAP_DAY_1", 1);
    // Cancelling an id that is not in the file must leave the other entries as they are.
    host->cancelLocalNotification("NOTIKEY_TOLVANE_BRINDLECAP_DAY_4", 4);  // never set
    auto r = reminders();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 2);
    EXPECT_EQ(r[0].message, "b");
}

TEST_F(DesktopHostTest, RemindersSurviveARestart) {
    host->showLocalNotification("kept", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_8", 691200, 8);
    // The first host is gone before the second is built, so "kept" can only come back from the
    // file. Adding a reminder afterwards shows that the new host writes the old entries along with
    // its own.
    host.reset();
    host = makeHost();
    host->showLocalNotification("added", "NOTIKEY_TOLVANE_BRINDLECAP_DAY_16", 1382400, 16);
    auto r = reminders();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].message, "kept");
    EXPECT_EQ(r[0].dueUnixSeconds, kNow + 691200);
    EXPECT_EQ(r[1].message, "added");
}

TEST_F(DesktopHostTest, OddCharactersRoundTrip) {
    // The file keeps one reminder per line with tabs between fields, so tabs, line ends and
    // backslashes inside a text must not be taken for its structure. The literal \t is the reverse
    // case: a backslash and a letter that must not turn into a tab on reading.
    const std::vector<std::string> texts = {
        "tab\there", "two\nlines", "cr\r\n", "back\\slash", "literal \\t and \\n", "\\", "trailing\\",
        "\xF0\x9F\x8C\xB8 桜 記憶", "",
    };
    // The index serves as both delay and id, so order of insertion, due time and id all agree and
    // r[i] can be compared with texts[i].
    for (size_t i = 0; i < texts.size(); ++i)
        host->showLocalNotification(texts[i], "NOTIKEY_" + texts[i], int(i), int(i));
    auto r = reminders();
    ASSERT_EQ(r.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(r[i].message, texts[i]) << i;
        EXPECT_EQ(r[i].key, "NOTIKEY_" + texts[i]) << i;
    }
}

TEST_F(DesktopHostTest, DamagedLinesAreSkippedAndTheRestKept) {
    // A good line has four fields: id, key, due time, message. The bad ones fail on a number that
    // does not parse, on three or five fields, or on being empty. The stream is a temporary, so
    // the file is flushed and closed by the end of this statement.
    std::ofstream(fs::path(dir) / "reminders.tsv") << "# header\n"
                                                     "1\tK1\t100\tgood one\n"
                                                     "x\tK2\t100\tbad id\n"
                                                     "3\tK3\tsoon\tbad due\n"
                                                     "4\tonly three\t100\n"
                                                     "6\tK6\t100\tfive\tfields\n"
                                                     "\n"
                                                     "5\tK5\t200\tgood two";  // no final newline
    auto r = reminders();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].message, "good one");
    EXPECT_EQ(r[1].message, "good two");
    // Cancelling must work on a file that holds damaged lines, and must keep the last entry
    // although its line had no newline.
    host->cancelLocalNotification("K1", 1);
    r = reminders();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, 5);
}

TEST_F(DesktopHostTest, RemindersFromTwoThreadsAllArrive) {
    // The two ranges, 0 to 24 and 100 to 124, do not overlap, so no entry replaces another. The
    // key is the same throughout, which leaves the id to tell them apart. If two changes started
    // from the same old file, one would be lost and the count would fall below 50.
    auto setMany = [this](int first) {
        for (int id = first; id < first + 25; ++id) host->showLocalNotification("m", "k", id, id);
    };
    std::thread worker(setMany, 100);
    setMany(0);
    worker.join();
    EXPECT_EQ(reminders().size(), 50u);
}

// A process killed between writing its temporary and renaming it leaves
// the temporary: the next start removes those of processes that are gone,
// and only those.
TEST_F(DesktopHostTest, StartRemovesTheTemporariesOfProcessesThatAreGone) {
    // A child that has ended and been waited for supplies a process id that was real but now names
    // nothing. Without the wait it would remain as a zombie, and its id would still exist.
    const pid_t gone = ::fork();
    // _exit leaves at once, so the child runs no exit handlers and does not flush output buffers
    // copied from the test program.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string self = std::to_string(::getpid()), dead = std::to_string(gone);
    const fs::path data(dir);
    const std::vector<std::string> removed = {"reminders.tsv.tmp-" + dead + "-0", "reminders.tsv.tmp-" + dead + "-17"};
    // Each of these misses one condition for removal: the process is alive, the counter at the end
    // is absent, the process id is not a number, the file belongs to another name, or it is the
    // reminders file itself.
    const std::vector<std::string> kept = {"reminders.tsv.tmp-" + self + "-3",  // a live writer's
                                           "reminders.tsv.tmp-" + dead, "reminders.tsv.tmp-x" + dead + "-0",
                                           "notes.tsv.tmp-" + dead + "-0", "reminders.tsv"};
    for (const auto& name : removed) std::ofstream(data / name) << "half";
    for (const auto& name : kept) std::ofstream(data / name) << "kept";
    // The host from SetUp started before these files existed, so a second start is needed to clean
    // them up.
    host = makeHost();
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
}

TEST_F(DesktopHostTest, MissingFileMeansNoReminders) {
    EXPECT_TRUE(reminders().empty());
    // Here the directory itself is absent, where the line above lacks only the file.
    EXPECT_TRUE(platform::readDesktopReminders(dir + "/does-not-exist").empty());
}

TEST_F(DesktopHostTest, TweetCopiesMessageAndScreenshotIntoShared) {
    fs::path shot = fs::path(dir) / "screenshot.jpg";
    // The length is given because the bytes contain a zero, at which a plain C string would end: 4
    // marker bytes, 19 of text, the zero and 12 more make 36. Change it together with the literal.
    std::string jpeg("\xFF\xD8\xFF\xE0 not really a jpeg \0 with a zero", 36);
    std::ofstream(shot, std::ios::binary) << jpeg;
    host->tweet("Level 7!\n#brindlecap \xF0\x9F\x8C\xB8", shot.string());
    EXPECT_FALSE(fs::exists(shot)) << "a second copy of the picture stayed at the data directory's root";
    std::ofstream(shot, std::ios::binary) << jpeg;  // each share captures anew
    host->tweet("again", shot.string());  // same second: kept apart
    EXPECT_FALSE(fs::exists(shot));

    ASSERT_EQ(shared(".txt").size(), 2u);
    ASSERT_EQ(shared(".jpg").size(), 2u);
    fs::path out = fs::path(dir) / "shared";
    // FixedClock answers local time in UTC, so kNow reads 20240131-100000 in whatever time zone
    // the test runs. The second share finds that name taken and gets -2, on text and picture
    // alike, so the pair still belongs together.
    EXPECT_EQ(readFile(out / "screenshot-20240131-100000.txt"), "Level 7!\n#brindlecap \xF0\x9F\x8C\xB8");
    EXPECT_EQ(readFile(out / "screenshot-20240131-100000.jpg"), jpeg);
    EXPECT_EQ(readFile(out / "screenshot-20240131-100000-2.txt"), "again");
    EXPECT_EQ(readFile(out / "screenshot-20240131-100000-2.jpg"), jpeg);
    // The player hears of it in the window: message on the clipboard, a
    // notification saying where the picture went.
    EXPECT_EQ(clipboard, (std::vector<std::string>{"Level 7!\n#brindlecap \xF0\x9F\x8C\xB8", "again"}));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Result shared: Screenshot saved to " + (out / "screenshot-20240131-100000.jpg").string() +
                            ". The message is on the clipboard.");
}

TEST_F(DesktopHostTest, TweetWithoutAScreenshotStillKeepsTheMessage) {
    clipboardWorks = false;  // no clipboard either: the notification names the message file
    host->tweet("no picture", dir + "/missing.jpg");
    ASSERT_EQ(shared(".txt").size(), 1u);
    EXPECT_EQ(readFile(shared(".txt")[0]), "no picture");
    EXPECT_TRUE(shared(".jpg").empty());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "Result shared: The screenshot could not be saved. The message is in " +
                            shared(".txt")[0].string() + ".");
}

TEST_F(DesktopHostTest, StorePagesOpenHttpsAddresses) {
    host->showOnGooglePlay();
    host->openGooglePlay("com.example.other_game2");
    host->showGooglePlayDeveloper();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=ploxa.gamekit.brindlecap");
    EXPECT_EQ(opened[1], "https://play.google.com/store/apps/details?id=com.example.other_game2");
    EXPECT_TRUE(platform::isStoreAddress(opened[2])) << opened[2];
}

TEST_F(DesktopHostTest, StoreIdsThatAreNotPackageNamesAreRefused) {
    // Apart from the empty one, these ids hold characters a package name cannot have. Several
    // would change the address they are put into: & adds a parameter, # starts a fragment, and %41
    // would be decoded to A.
    for (const char* id : {"", "a&hl=fr", "a b", "../../x", "a/b", "a?b", "a#b", "caf\xC3\xA9", "a\nb", "%41"})
        host->openGooglePlay(id);
    EXPECT_TRUE(opened.empty());
}

// What the window is told of a share, and the notification's word on the
// clipboard: true only while the text outlives the game, or the game runs.
TEST_F(DesktopHostTest, SharesAndStorePagesAreToldToTheWindow) {
    struct Case {
        const char* what;
        bool screenshot, clipboard, clipboardOutlives;
        // Matched as a part of the notification. The row without a clipboard stops before the
        // path, since the message file has a different name in each round.
        const char* clipboardWords;  // in the notification
    } cases[] = {
        {"all there, a clipboard manager", true, true, true, " The message is on the clipboard."},
        {"all there, no clipboard manager", true, true, false, " The message is on the clipboard while the game is open."},
        {"no clipboard", true, false, true, " The message is in "},
        {"no screenshot", false, true, false, " The message is on the clipboard while the game is open."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one directory. A share takes the screenshot away with it, so the
        // picture is written anew for each round that needs one.
        fs::path shot = fs::path(dir) / "screenshot.jpg";
        if (c.screenshot) std::ofstream(shot, std::ios::binary) << "jpeg";
        else fs::remove(shot);
        clipboardWorks = c.clipboard;
        std::vector<platform::ShareOutcome> told;
        std::vector<std::string> pages;
        platform::DesktopOutlets out;
        out.openAddress = [](const std::string&) {};
        // Answering false must not keep the host from reporting the share through onShared, which
        // is checked below.
        out.notify = [this](const std::string& title, const std::string& body) {
            notes.push_back(title + ": " + body);
            return false;  // no notification daemon
        };
        out.copyText = [this](const std::string&) { return clipboardWorks; };
        out.clipboardOutlivesGame = [&] { return c.clipboardOutlives; };
        out.onShared = [&](const platform::ShareOutcome& o) { told.push_back(o); };
        out.onStorePage = [&](const std::string& url) { pages.push_back(url); };
        // notes belongs to the fixture and would otherwise still hold the previous round's entry,
        // while told and pages start empty each time.
        notes.clear();
        auto h = platform::makeDesktopHost(dir, out);
        h->tweet("msg", shot.string());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].screenshotSaved, c.screenshot);
        EXPECT_EQ(told[0].copied, c.clipboard);
        EXPECT_EQ(told[0].screenshot.empty(), !c.screenshot);
        // rfind from position 0 tests for a prefix: the reported path must be the copy under
        // shared, not the file passed in.
        if (c.screenshot) EXPECT_EQ(told[0].screenshot.rfind((fs::path(dir) / "shared").string(), 0), 0u);
        // The message file is written in all four cases, also when the clipboard took the text.
        EXPECT_EQ(readFile(told[0].messageFile), "msg");
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(c.clipboardWords), std::string::npos) << notes[0];
        h->showOnGooglePlay();
        EXPECT_EQ(pages, std::vector<std::string>{"https://play.google.com/store/apps/details?id=ploxa.gamekit.brindlecap"});
        h->openGooglePlay("not a package");  // refused: nothing to tell
        EXPECT_EQ(pages.size(), 1u);
    }
}

TEST(StoreAddress, OnlyHttpsWithAHostIsAccepted) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=a.b", true},
        {"https://x", true},
        {"http://play.google.com/store", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=a.b", false},
        {"HTTPS://play.google.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {" https://x", false},
        {"https://x y", false},
        {"https://x\n--help", false},
        {"https://caf\xC3\xA9.example", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::isStoreAddress(c.url), c.ok) << c.url;
    // Refused before anything is started.
    EXPECT_FALSE(platform::openInBrowser("http://play.google.com/store"));
    EXPECT_FALSE(platform::openInBrowser("file:///etc/passwd"));
}

TEST_F(DesktopHostTest, AdsShowNothing) {
    host->displayAdmobBanner();
    host->displayInterstitial();
    EXPECT_TRUE(opened.empty());
    // This also shows that starting a host does not create the folder; it comes with the first
    // share.
    EXPECT_FALSE(fs::exists(fs::path(dir) / "shared"));
    EXPECT_TRUE(reminders().empty());
}

TEST_F(DesktopHostTest, ExitEndsTheProgram) {
    host->androidExitApp();
    // The host only asks the director to end. Had it left the process itself, this check would not
    // be reached.
    EXPECT_TRUE(engine::Director::instance().isEndRequested());
}

TEST_F(DesktopHostTest, VersionNameIsTheProjectVersion) {
    auto store = std::make_shared<MemoryStore>();
    // The version name is not returned but written to the key-value store, so the store has to be
    // in place before the call.
    engine::setKeyValueStore(store);
    host->getAppVersionName();
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), BRINDLE_VERSION);
    // The store is set program-wide, so it is withdrawn before the next test.
    engine::setKeyValueStore(nullptr);
}

}  // namespace
