// The Order game played through the real screen: a perfect player over
// five levels and a wrong tap, the demonstration drawn from the random
// source, revisited cells, and taps outside the player's turn.
#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "order_support.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

using namespace ordertest;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct LanguageCase {
    engine::Language language;
    const char* levelFormat;  // the level label with %d
    const char* tipClick;     // the tip while tapping, with two %d
    const char* shareText;    // after failing level 6 on a fresh install
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.levelFormat; }

std::string format(const char* f, int a, int b = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, f, a, b);
    return buffer;
}

class OrderPerfectPlayer : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
    void TearDown() override { resetLocalizedStringsForTests(); }
};

TEST_P(OrderPerfectPlayer, ClearsFiveLevelsThenTapsWrong) {
    const LanguageCase& lang = GetParam();
    harness::Harness h(smallScreen(lang.language));
    freshInstall();
    PlayOrder* game = startOrder(h);
    ASSERT_NE(game, nullptr);
    h.clearSounds();
    std::vector<std::string> heard;

    for (int level = 1; level <= 5; ++level) {
        const std::vector<int> path = watchDemonstration(h, game);
        const int length = PlayOrder::orderLengthForLevel(level);
        ASSERT_EQ(int(path.size()), length) << "level " << level;
        EXPECT_TRUE(contains(h.visibleTexts(), format(lang.levelFormat, level))) << level;
        EXPECT_TRUE(contains(h.visibleTexts(), format(lang.tipClick, 0, length)));
        heard.insert(heard.end(), size_t(length), "se_kick.mp3");

        for (int step = 0; step < length; ++step) {
            ASSERT_NE(path[size_t(step)], -1) << "no single cell lit at step " << step;
            tapCell(h, game, path[size_t(step)]);
            h.advance(1.0 / 60.0);
            heard.push_back("se_click.mp3");
            // Only the latest correct cell shows the sun.
            EXPECT_EQ(cellsShowing(h, game, "bg_order_sun.png"), std::vector<int>{path[size_t(step)]});
            EXPECT_TRUE(contains(h.visibleTexts(), format(lang.tipClick, step + 1, length)));
        }
        heard.push_back("se_ok.mp3");
        EXPECT_EQ(game->getGameState(), GameState::kCleared);
    }

    std::vector<int> shown;
    const int wrong = failLevel(h, game, &shown);
    ASSERT_EQ(shown.size(), 4u);
    heard.insert(heard.end(), 4, "se_kick.mp3");
    heard.push_back("se_cancel.mp3");
    EXPECT_EQ(game->getGameState(), GameState::kOver);
    EXPECT_EQ(cellsShowing(h, game, "bg_order_ok.png"), std::vector<int>{shown.front()});
    EXPECT_EQ(cellsShowing(h, game, "bg_order_ng.png"), std::vector<int>{wrong});
    EXPECT_EQ(cellsShowing(h, game, "bg_order_sun.png"), std::vector<int>{shown.front()});
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), 6);

    // The score counts up one by one to the level; the best row shows the old record.
    std::vector<std::string> counted;
    ASSERT_TRUE(h.advanceUntil(
        [&] {
            const std::string row = trimmed(readDigitRow(h, true));
            if (!row.empty() && (counted.empty() || counted.back() != row)) counted.push_back(row);
            return h.button("btn_play.png") != nullptr;
        },
        20));
    EXPECT_EQ(counted, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(trimmed(readDigitRow(h, false)), "0");
    heard.insert(heard.end(), 2, "se_kick.mp3");  // two blossoms, two stars
    EXPECT_EQ(h.visibleSprites("score_star_one.png").size(), 2u);
    EXPECT_EQ(h.visibleSprites("icon_center_mini_sakura02.png").size(), 1u);

    h.advance(0.5);
    EXPECT_EQ(h.effects(), heard);
    EXPECT_EQ(game->getShareText(), lang.shareText);
    EXPECT_TRUE(contains(h.visibleTexts(), lang.shareText));
    // A new record on a version not rated yet offers the rate button.
    EXPECT_NE(h.button("btn_rate.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, OrderPerfectPlayer,
    ::testing::Values(
        LanguageCase{engine::Language::English, "Level %d", "Your turn  %d / %d",
                     "I reached level 6!\nLast path: 4 cells\nBetter than 11.7% of players\nCan you beat my memory?"},
        LanguageCase{engine::Language::Japanese, "レベル %d", "タップしよう  %d / %d",
                     "レベル6まで到達！\n最後の道順は4マス\n11.7%のプレイヤーより上！\nあなたも挑戦してみて！"}),
    [](const auto& info) { return info.param.language == engine::Language::English ? "English" : "Japanese"; });

class OrderBoard : public ::testing::Test {
protected:
    void SetUp() override { resetLocalizedStringsForTests(); }
};

TEST_F(OrderBoard, TheDemonstrationFollowsTheRandomSourceAndRevisitsAreTappedBack) {
    harness::Harness h(smallScreen());
    freshInstall();
    // Every draw 21: first cell 21 % 16 = 5, then neighbours 8 (21 % 8 = 5th
    // of cell 5's) and 5 again (21 % 5 = 1st of cell 8's).
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{21}));
    PlayOrder* game = startOrder(h);
    const std::vector<int> path = watchDemonstration(h, game);
    EXPECT_EQ(path, (std::vector<int>{5, 8, 5}));
    EXPECT_EQ(game->getOrderList(), path);

    tapCell(h, game, 5);
    h.advance(0.2);
    EXPECT_EQ(cellsShowing(h, game, "bg_order_sun.png"), std::vector<int>{5});
    tapCell(h, game, 8);
    h.advance(0.2);
    EXPECT_EQ(cellsShowing(h, game, "bg_order_sun.png"), std::vector<int>{8});
    tapCell(h, game, 5);
    h.advance(0.2);
    EXPECT_EQ(cellsShowing(h, game, "bg_order_sun.png"), std::vector<int>{5});
    EXPECT_EQ(game->getGameState(), GameState::kCleared);
    EXPECT_EQ(h.effects().back(), "se_ok.mp3");
    // After the pause the board is all moons again and level 2 is announced.
    h.advance(0.5);
    EXPECT_TRUE(cellsShowing(h, game, "bg_order_sun.png").empty());
    EXPECT_EQ(game->getLevel(), 2);
}

// A seeded run replays the seed's paths however long the menu was up
// before: the menu's star field draws from a stream of its own.
TEST_F(OrderBoard, ASeededRunDrawsTheSeedsFirstPathWhateverTheMenuDrew) {
    std::vector<std::vector<int>> firstPaths;
    for (double menuSeconds : {0.5, 4.0}) {
        harness::Harness h(smallScreen());  // seed 1
        freshInstall();
        h.advance(menuSeconds);
        PlayOrder* game = startOrder(h);
        firstPaths.push_back(watchDemonstration(h, game));
    }
    EXPECT_EQ(firstPaths[0], firstPaths[1]);
    EXPECT_EQ(firstPaths[0], (std::vector<int>{10, 6, 2})) << "not seed 1's first path in the seed catalog";
}

TEST_F(OrderBoard, EffectsAreSilentWhenTheSwitchIsOff) {
    harness::Harness h(smallScreen());
    freshInstall();
    SaveData::saveBool(kKeyPlaySe, false);
    PlayOrder* game = startOrder(h);
    // Nothing to listen for: the player reads the path off the game.
    auto turn = [&] { return h.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 10); };
    ASSERT_TRUE(turn());
    for (int cell : game->getOrderList()) tapCell(h, game, cell);
    ASSERT_TRUE(turn());
    tapCell(h, game, (game->getOrderList().front() + 1) % PlayOrder::cardCount);
    ASSERT_TRUE(waitForResultButtons(h));
    h.advance(1.0);
    EXPECT_EQ(game->getGameState(), GameState::kOver);
    EXPECT_TRUE(h.effects().empty());
}

// Taps while the game does not wait for them: nothing is heard, no cell
// changes, and the level goes on as if they had not happened.
struct Snapshot {
    std::vector<std::string> effects;
    std::vector<int> sun, ok, ng;
    int state;
    bool operator==(const Snapshot& o) const {
        return effects == o.effects && sun == o.sun && ok == o.ok && ng == o.ng && state == o.state;
    }
};

Snapshot snapshot(harness::Harness& h, PlayOrder* game) {
    return {h.effects(), cellsShowing(h, game, "bg_order_sun.png"), cellsShowing(h, game, "bg_order_ok.png"),
            cellsShowing(h, game, "bg_order_ng.png"), game->getGameState()};
}

void tapEveryCell(harness::Harness& h, PlayOrder* game) {
    for (int cell = 0; cell < PlayOrder::cardCount; ++cell) tapCell(h, game, cell);
}

TEST_F(OrderBoard, TapsOutsideThePlayersTurnChangeNothing) {
    harness::Harness h(smallScreen());
    freshInstall();
    auto& director = engine::Director::instance();
    director.replaceScene(PlayOrder::createScene(), 0.25f, engine::Color3::white());
    h.advance(0.1);
    ASSERT_TRUE(director.isTransitioning());
    PlayOrder* game = runningOrder(h);
    ASSERT_NE(game, nullptr);

    // During the entering fade.
    Snapshot before = snapshot(h, game);
    tapEveryCell(h, game);
    EXPECT_TRUE(snapshot(h, game) == before) << "during the fade";
    h.advance(0.2);
    ASSERT_FALSE(director.isTransitioning());

    // During the announcement.
    h.advance(0.8);
    before = snapshot(h, game);
    tapEveryCell(h, game);
    EXPECT_TRUE(snapshot(h, game) == before) << "during the announcement";

    // During the demonstration, the lit cell included.
    ASSERT_TRUE(h.advanceUntil([&] { return !h.effects().empty(); }, 3));
    before = snapshot(h, game);
    tapEveryCell(h, game);
    EXPECT_TRUE(snapshot(h, game) == before) << "during the demonstration";

    // The level is still played as shown.
    std::vector<int> rest = watchDemonstration(h, game);
    ASSERT_EQ(rest.size(), 2u);  // the first cell was lit before watching
    const std::vector<int> path = game->getOrderList();
    for (int cell : path) {
        tapCell(h, game, cell);
        h.advance(1.0 / 60.0);
    }
    ASSERT_EQ(game->getGameState(), GameState::kCleared);

    // During the 0.5 s pause after the cleared level.
    h.advance(0.2);
    before = snapshot(h, game);
    tapEveryCell(h, game);
    EXPECT_TRUE(snapshot(h, game) == before) << "during the pause";
    h.advance(0.4);
    EXPECT_EQ(game->getLevel(), 2);
    EXPECT_EQ(game->getGameState(), GameState::kCleared);

    // After the wrong tap that ends the run.
    failLevel(h, game);
    ASSERT_EQ(game->getGameState(), GameState::kOver);
    before = snapshot(h, game);
    tapEveryCell(h, game);
    EXPECT_TRUE(snapshot(h, game) == before) << "after the run ended";
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), 2);
}

}  // namespace
