// The result screen after an Order run: its timeline, the count-up and
// the best row, the blossoms and stars, the share message, and which of
// the rate button and the promotion layer is offered.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../order/order_support.h"
#include "engine/director.h"
#include "scenes/App2AppLayer.h"
#include "scenes/PlayPosition.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

using namespace ordertest;

class ResultScreen : public ::testing::Test {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

bool promotionShown(const harness::Harness& h) {
    auto* layer = h.find<App2AppLayer>();
    return layer && harness::Harness::isShown(layer);
}

TEST_F(ResultScreen, PlaysItsTimelineAfterAWrongTapOnLevelOne) {
    harness::Harness h(smallScreen());
    freshInstall();
    SaveData::saveInt(kKeyGameInterstitial, 1);  // this result screen shows an advert
    PlayOrder* game = startOrder(h);
    ASSERT_GE(failLevel(h, game), 0);
    ASSERT_TRUE(game->isResultShown());
    h.clearSounds();
    h.java().clear();

    // Moments since the wrong tap (its frame is already behind us).
    const double frame = 1.0 / 60.0;
    double t = frame;
    std::map<std::string, double> seen;
    auto note = [&](const std::string& what, bool now) {
        if (now && !seen.count(what)) seen[what] = t;
    };
    while (t < 5.0) {
        note("title", !h.visibleSprites("bg_result_title.png").empty());
        note("panel", !h.visibleSprites("bg_result_center.png").empty());
        note("best", trimmed(readDigitRow(h, false)) == "0");
        note("score", trimmed(readDigitRow(h, true)) == "1");
        note("star", !h.effects().empty());
        note("buttons", h.button("btn_play.png") != nullptr);
        note("advert", h.java().count("displayInterstitial") == 1);
        h.advance(frame);
        t += frame;
    }
    // Each event is seen in the first frame that ends at or after it.
    const std::map<std::string, double> expected = {{"title", 0.5},  {"panel", 1.25}, {"best", 1.5},
                                                    {"score", 1.55}, {"star", 3.05},  {"buttons", 3.3},
                                                    {"advert", 3.55}};
    for (const auto& [what, when] : expected) {
        ASSERT_TRUE(seen.count(what)) << what << " never happened";
        EXPECT_NEAR(seen[what], when + frame / 2, frame * 0.75) << what;
    }
    EXPECT_EQ(h.effects(), std::vector<std::string>{"se_kick.mp3"});
    EXPECT_EQ(h.visibleSprites("score_star_one.png").size(), 1u);
    EXPECT_EQ(h.visibleSprites("icon_center_mini_sakura01.png").size(), 1u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 2);
    // Level 1 is clamped to the lowest percentile: line 3 receives 0.1.
    EXPECT_EQ(game->getShareText(),
              "I reached level 1!\nLast path: 3 cells\nBetter than 0.1% of players\nCan you beat my memory?");
    // The back button stays above the cover.
    EXPECT_NE(h.button("btn_back.png"), nullptr);
}

struct RecordCase {
    const char* name;
    int storedBest;
    bool rated;             // this version was rated before
    int storedAfter;
    const char* bestRow;    // as shown, blanks trimmed
    bool rateButton;        // otherwise the promotion layer
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ResultRecord : public ::testing::TestWithParam<RecordCase> {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

TEST_P(ResultRecord, BestRowAndTheOfferFollowTheRecord) {
    const RecordCase& c = GetParam();
    harness::Harness h(smallScreen());
    freshInstall();
    SaveData::saveInt(kKeyOBestLevel, c.storedBest);
    if (c.rated) SaveData::saveString(kKeyRateVersion, "1.0");
    PlayOrder* game = startOrder(h);
    ASSERT_GE(failLevel(h, game), 0);
    ASSERT_TRUE(waitForResultButtons(h));
    h.advance(0.3);
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), c.storedAfter);
    EXPECT_EQ(trimmed(readDigitRow(h, false)), c.bestRow);
    EXPECT_EQ(trimmed(readDigitRow(h, true)), "1");
    EXPECT_EQ(h.button("btn_rate.png") != nullptr, c.rateButton);
    EXPECT_EQ(promotionShown(h), !c.rateButton);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ResultRecord,
    ::testing::Values(RecordCase{"BeatenByOne", 0, false, 1, "0", true},
                      RecordCase{"Equalled", 1, false, 1, "1", false},
                      RecordCase{"NotBeaten", 5, false, 5, "5", false},
                      RecordCase{"BeatenOnARatedVersion", 0, true, 1, "0", false},
                      // Four places: a wider record shows its last four digits.
                      RecordCase{"WiderThanTheRow", 123456, false, 123456, "3456", false},
                      // A stored value the game never writes shows a blank place.
                      RecordCase{"NegativeStored", -5, false, 1, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultScreen, RatingOpensTheStorePageAndLaterRecordsOfferThePromotion) {
    harness::Harness h(smallScreen());
    freshInstall();
    PlayOrder* game = startOrder(h);
    ASSERT_GE(failLevel(h, game), 0);
    ASSERT_TRUE(waitForResultButtons(h));
    h.advance(0.3);
    h.clearSounds();
    h.java().clear();

    auto* rate = h.button("btn_rate.png");
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(h.tap(rate));
    h.advance(0.1);
    EXPECT_EQ(SaveData::loadString(kKeyRateVersion), "1.0");
    EXPECT_EQ(h.java().count("showOnGooglePlay"), 1u);
    EXPECT_TRUE(h.effects().empty());
    // It stays and can be pressed again.
    ASSERT_TRUE(h.tap(h.button("btn_rate.png")));
    h.advance(0.1);
    EXPECT_EQ(h.java().count("showOnGooglePlay"), 2u);

    // A new record in the same version offers the promotion instead.
    ASSERT_TRUE(h.tap(h.button("btn_play.png")));
    h.advance(0.5);
    game = runningOrder(h);
    ASSERT_NE(game, nullptr);
    clearLevel(h, game);
    ASSERT_GE(failLevel(h, game), 0);
    ASSERT_TRUE(waitForResultButtons(h));
    h.advance(0.3);
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), 2);
    EXPECT_EQ(h.button("btn_rate.png"), nullptr);
    EXPECT_TRUE(promotionShown(h));
}

// A time's score row reads what its clock, share text and stored record
// read: hundredths cut in single precision. The best row reads the stored
// hundredths, whatever dividing them by 100 did to the last one.
TEST_F(ResultScreen, PositionRowsAgreeWithTheClockAndTheStore) {
    struct Case {
        float time;
        int storedBest;
    };
    const Case cases[] = {
        {7.0999994f, 709},  // cut in double with slack it read 7″10
        {99.99f, 9999},     {12.034f, 1805}, {30.5f, 53}, {19.58f, 3201},
    };
    harness::Harness h(smallScreen());
    freshInstall();
    for (const Case& c : cases) {
        engine::Director::instance().replaceScene(PlayPosition::createScene());
        h.advance(0.02);
        auto* game = h.find<PlayPosition>();
        ASSERT_NE(game, nullptr);
        game->setResultScore(c.time);
        game->setResultBest(float(c.storedBest) / 100.0f);

        std::string clock = PlayPosition::getFormatTime(c.time);
        clock.erase(clock.find('.'), 1);
        EXPECT_EQ(trimmed(readDigitRow(h, true)), clock) << c.time;
        EXPECT_EQ(std::to_string(PlayPosition::finishRun(c.time, 9999).storedBest), clock) << c.time;
        EXPECT_EQ(trimmed(readDigitRow(h, false)), std::to_string(c.storedBest)) << c.storedBest;
    }
}

// The count-up ticks every 0.05 s until the score is reached, in single
// precision: at these times double arithmetic takes one tick more or fewer,
// and the stars, buttons and advert would come 0.05 s late or early.
TEST(PositionCountUp, TicksAsSinglePrecisionCounts) {
    const std::pair<float, int> cases[] = {
        {7.0999994f, 18}, {99.99f, 17}, {30.5f, 18}, {12.34f, 17},  // double: 17, 18, 17, 18
        {18.05f, 17},     {1.0f, 17},                               // the same either way
    };
    for (auto [time, ticks] : cases) {
        const auto r = PlayPosition::finishRun(time, 9999);
        float count = 0;
        int n = 1;
        while (!GameScreen::countUpTick(count, r.step, r.score) && n < 100) ++n;
        EXPECT_EQ(n, ticks) << time;
        EXPECT_EQ(count, r.score) << time;
    }
}

}  // namespace
