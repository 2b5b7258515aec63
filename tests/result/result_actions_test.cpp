// The result screen's actions: replay, the advert counter shared by the
// games, and sharing a screenshot of the result screen (also when the
// writable directory refuses the file).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../order/order_support.h"
#include "engine/director.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace {

using namespace ordertest;

// Plays real Order runs through the harness and checks what the result screen leaves outside
// itself: calls to the Java side, the stored advert counter and the screenshot file. A test starts
// a game, lets playShortRun() fail level 1 and wait out the result, then taps buttons or presses
// the back key. The order of steps and frames matters, because the advert step runs some time
// after the buttons appear and a share is captured only on a later frame.
class ResultActions : public ::testing::Test {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

// One short run: a wrong tap on level 1, then the whole result timeline.
void playShortRun(harness::Harness& h, PlayOrder* game) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(failLevel(h, game), 0);
    ASSERT_TRUE(waitForResultButtons(h));
    // The advert step has not run yet when the buttons appear, so this half second carries the run
    // past it.
    h.advance(0.5);
}

PlayOrder* replay(harness::Harness& h) {
    h.tap(h.button("btn_play.png"));
    h.advance(0.3);
    // Callers check the result for null before they use it, since the tap itself is not checked
    // here.
    return runningOrder(h);
}

TEST_F(ResultActions, FourRunsOnAFreshInstallShowAnAdvertAfterTheSecondAndFourth) {
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    // Running totals, not adverts per run. The counter stands at 0, 1, 2 and 3 as the four runs
    // start, and the odd values 1 and 3 bring an advert.
    const size_t advertsAfter[] = {0, 1, 1, 2};
    for (int run = 0; run < 4; ++run) {
        ASSERT_NE(game, nullptr);
        // Read before the run, so it also shows that the previous run raised the counter exactly
        // once and that replaying did not add to it.
        EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), run);
        playShortRun(h, game);
        EXPECT_EQ(h.java().count("displayInterstitial"), advertsAfter[run]) << "run " << run + 1;
        PlayOrder* next = replay(h);
        // Replay is a new screen with its result hidden again.
        EXPECT_NE(next, game);
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isResultShown());
        EXPECT_EQ(next->getLevel(), 1);
        game = next;
    }
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 4);
}

struct CounterCase {
    const char* name;
    int before;
    bool advert;
    int after;
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class ResultAdvertCounter : public ::testing::TestWithParam<CounterCase> {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

TEST_P(ResultAdvertCounter, OrderShowsAnAdvertOnOddCountsAndCountsOn) {
    const CounterCase& c = GetParam();
    harness::Harness h(smallScreen());
    freshInstall();
    SaveData::saveInt(kKeyGameInterstitial, c.before);
    PlayOrder* game = startOrder(h);
    playShortRun(h, game);
    // The harness is new for each row, so this count covers the single run just played.
    EXPECT_EQ(h.java().count("displayInterstitial"), c.advert ? 1u : 0u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), c.after);
}

// The negative rows follow from C++ remainders: -3 % 2 is -1, not 1, so a negative odd count
// brings no advert but still moves up by one. INT_MAX is odd and does bring one.
INSTANTIATE_TEST_SUITE_P(Counters, ResultAdvertCounter,
                         ::testing::Values(CounterCase{"Three", 3, true, 4},
                                           CounterCase{"NegativeOdd", -3, false, -2},
                                           CounterCase{"MinusOne", -1, false, 0},
                                           // The top value stays put instead of overflowing.
                                           CounterCase{"Largest", INT_MAX, true, INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player who leaves before the advert step's moment still gets it,
// once, decided as the screen is left: replaying at once cannot skip adverts.
TEST_F(ResultActions, LeavingEarlyRunsTheAdvertStepOnceAsTheScreenIsLeft) {
    struct Case {
        const char* what;
        bool replay;  // else the back key
        bool waitForButtons;
    };
    const Case cases[] = {
        {"replay as the buttons appear", true, true},
        {"back key as the buttons appear", false, true},
        {"back key during the count-up", false, false},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps the recorded calls and the stored counter of one case
        // out of the next.
        harness::Harness h(smallScreen());
        freshInstall();
        // An odd count makes the step visible twice over: it must show an advert and move the
        // counter to 2.
        SaveData::saveInt(kKeyGameInterstitial, 1);
        PlayOrder* game = startOrder(h);
        ASSERT_GE(failLevel(h, game), 0) << c.what;
        if (c.waitForButtons) ASSERT_TRUE(waitForResultButtons(h)) << c.what;
        else h.advance(1.5);
        // Shows that the step is still pending; otherwise the checks after leaving would prove
        // nothing about leaving.
        EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 1) << c.what << ": the step ran too early";
        if (c.replay) ASSERT_TRUE(h.tap(h.button("btn_play.png"))) << c.what;
        else h.pressKey(engine::kKeyBack);
        // No time is advanced between leaving and this check, so the step has to run as part of
        // the leaving itself.
        EXPECT_EQ(h.java().count("displayInterstitial"), 1u) << c.what;
        EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 2) << c.what;
        // Long enough for the step's regular moment to pass, which would reveal a timer that still
        // fires after the screen is gone.
        h.advance(3.0);
        EXPECT_EQ(h.java().count("displayInterstitial"), 1u) << c.what;
        EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 2) << c.what;
    }
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<engine::Image> decodeFile(const std::string& path) {
    const auto bytes = readBytes(path);
    return engine::decodeImage(bytes.data(), bytes.size());
}

// Mean difference per channel (RGB) of two images of the same size.
double meanDifference(const engine::Image& a, const engine::Image& b) {
    // Images of different size cannot be compared pixel by pixel, so they get a value far above
    // the limits used below.
    if (a.width != b.width || a.height != b.height || a.width == 0) return 1e9;
    double sum = 0;
    const size_t n = size_t(a.width) * size_t(a.height);
    // Alpha, the fourth byte of a pixel, is left out. One pixel that differs by 3 in red alone
    // gives 3 / 3 = 1.
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k) sum += std::fabs(double(a.rgba[4 * i + k]) - double(b.rgba[4 * i + k]));
    return sum / double(3 * n);
}

TEST_F(ResultActions, ShareSendsTheMessageWithACompleteScreenshotOfTheResultScreen) {
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    const std::string boardPng = h.dataDir() + "/board.png";
    // The board before the run serves as the counterexample: the screenshot must be clearly
    // further from it than from the result.
    ASSERT_TRUE(h.renderPng(boardPng));
    playShortRun(h, game);
    h.clearSounds();
    h.java().clear();

    ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
    EXPECT_EQ(h.effects(), std::vector<std::string>{"se_button.mp3"});
    // The tap only asks for the capture; this one frame lets it happen.
    h.advance(1.0 / 60.0);
    const std::string shownPng = h.dataDir() + "/shown.png";
    ASSERT_TRUE(h.renderPng(shownPng));  // the frame the capture took

    const auto calls = h.java().callsTo("tweet");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0], game->getShareText());
    // The check above ties the message to the game's own text, and this one fixes the wording and
    // numbers, so an error made in both places is still noticed.
    EXPECT_EQ(calls[0].args[0],
              "I reached level 1!\nLast path: 3 cells\nBetter than 0.1% of players\nCan you beat my memory?");
    const std::string path = h.dataDir() + "/screenshot.jpg";
    EXPECT_EQ(calls[0].args[1], path);

    const auto jpeg = decodeFile(path);
    ASSERT_TRUE(jpeg.has_value()) << "not a complete JPEG";
    const auto shown = decodeFile(shownPng);
    const auto board = decodeFile(boardPng);
    ASSERT_TRUE(shown && board);
    EXPECT_EQ(jpeg->width, 360);
    EXPECT_EQ(jpeg->height, 640);
    // JPEG loses detail, so the images are compared by mean difference, with less than 4 of 255
    // levels allowed.
    EXPECT_LT(meanDifference(*jpeg, *shown), 4.0) << "the screenshot is not the frame shown";
    // The limit scales with the loss just measured: at a difference of 2 from the shown frame, the
    // board must differ by more than 8.
    EXPECT_GT(meanDifference(*jpeg, *board), 4 * meanDifference(*jpeg, *shown)) << "it does not show the result";

    // Every press captures and shares again.
    ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
    h.advance(1.0 / 60.0);
    EXPECT_EQ(h.java().count("tweet"), 2u);
}

TEST_F(ResultActions, LeavingBeforeTheCaptureIsTakenSharesNothing) {
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    playShortRun(h, game);
    // Both in the same frame: the capture would come after the screen was left.
    ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
    h.pressKey(engine::kKeyBack);
    // Gives a capture still waiting time to come through, so the count of 0 is not just a matter
    // of checking too early.
    h.advance(1.0);
    EXPECT_EQ(h.java().count("tweet"), 0u);
}

// Makes a directory unwritable for this process for the scope, root
// included (root ignores the mode, so it steps down to nobody meanwhile).
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const std::string& dir) : dir_(dir) {
        ::chmod(dir_.c_str(), 0555);
        // Comes after the chmod, which needs the owner's or root's rights. Only the effective user
        // changes, so the destructor can return to root.
        if (::geteuid() == 0) stepped_ = ::seteuid(65534) == 0;
        // Asks with AT_EACCESS because a plain access check uses the real user id, which is still
        // root after stepping down. True means that writing is really refused.
        effective_ = ::faccessat(AT_FDCWD, dir_.c_str(), W_OK, AT_EACCESS) != 0;
    }
    ~ReadOnlyDirectory() {
        // Root has to come back before the chmod below, as the stepped-down user may not change a
        // directory it does not own.
        if (stepped_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        ::chmod(dir_.c_str(), 0755);
    }
    bool effective() const { return effective_; }

private:
    std::string dir_;
    // stepped_ is set only if the change of user succeeded, so the destructor undoes nothing that
    // did not happen.
    bool stepped_ = false, effective_ = false;
};

TEST_F(ResultActions, ACaptureThatCannotBeWrittenMakesNoCallAndKeepsTheOldScreenshot) {
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    playShortRun(h, game);
    const std::string path = h.dataDir() + "/screenshot.jpg";
    ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
    h.advance(1.0 / 60.0);
    ASSERT_EQ(h.java().count("tweet"), 1u);
    // The first share has to succeed, because its file is the old screenshot that the failed one
    // must leave untouched.
    const std::vector<uint8_t> before = readBytes(path);
    ASSERT_FALSE(before.empty());
    h.java().clear();
    const std::vector<std::string> textsBefore = h.visibleTexts();

    {
        ReadOnlyDirectory readOnly(h.dataDir());
        // The skip returns from the test, and the destructor of readOnly still restores user and
        // mode on the way out.
        if (!readOnly.effective()) GTEST_SKIP() << "cannot make the data directory read-only here";
        ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
        // Three frames where a working share needs one, so the missing call is not just a late
        // one.
        h.advance(3.0 / 60.0);
    }
    EXPECT_EQ(h.java().count("tweet"), 0u);
    EXPECT_EQ(readBytes(path), before);
    // A leftover .tmp file would mean that a failed write had not cleaned up after itself.
    for (const auto& entry : fs::directory_iterator(h.dataDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // Nothing is shown for the failure.
    EXPECT_EQ(h.visibleTexts(), textsBefore);

    // Once writable again, sharing works as before.
    ASSERT_TRUE(h.tap(h.button("bg_result_share.png")));
    h.advance(1.0 / 60.0);
    EXPECT_EQ(h.java().count("tweet"), 1u);
}

}  // namespace
