// The Matrix screen played through the headless harness: the board, the
// stage timing, a player who clears four stages and then misses, taps that
// must change nothing, and the hand-over to the result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/director.h"
#include "harness.h"
#include "scenes/PlayMatrix.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

const std::string kRabbit = "btn_matrix5_rabbit.png";
const std::string kNone = "btn_matrix5_none.png";

class MatrixScreen : public ::testing::Test {
protected:
    static harness::HarnessOptions small(engine::Language language = engine::Language::English) {
        return harness::smallScreen(language);
    }
    void start(harness::HarnessOptions options) {
        game = nullptr;
        h.reset();  // one harness at a time: its teardown resets the engine
        resetLocalizedStringsForTests();  // the text table follows this run's language
        h = std::make_unique<harness::Harness>(options);
        harness::freshInstall();
        startGame();
    }
    void startGame() {
        engine::Director::instance().replaceScene(PlayMatrix::createScene());
        game = h->find<PlayMatrix>();
        ASSERT_NE(game, nullptr);
        h->clearSounds();
    }
    void SetUp() override { start(small()); }
    void TearDown() override {
        game = nullptr;
        h.reset();
        resetLocalizedStringsForTests();
    }

    int countEffect(const std::string& file) const {
        const auto effects = h->effects();
        return int(std::count(effects.begin(), effects.end(), file));
    }
    std::vector<int> cellsShowing(const std::string& file) const {
        std::vector<int> out;
        for (int c = 0; c < 25; ++c)
            if (game->getCellSprite(c)->textureFile() == file) out.push_back(c);
        return out;
    }
    void tap(int cell) {
        ASSERT_TRUE(h->tap(game->getCellButton(cell)));
        h->advance(1.0 / 60.0);
    }
    // What a player sees of one stage: the cells that show a rabbit after
    // the first kick, once taps are accepted.
    std::vector<int> watchStage() {
        const int kicks = countEffect("se_kick.mp3");
        if (!h->advanceUntil([&] { return countEffect("se_kick.mp3") > kicks; }, 10)) return {};
        h->advance(0.25);
        const std::vector<int> cells = cellsShowing(kRabbit);
        if (!h->advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 10)) return {};
        return cells;
    }
    int emptyCell(const std::vector<int>& rabbits) const {
        for (int c = 0; c < 25; ++c)
            if (std::find(rabbits.begin(), rabbits.end(), c) == rabbits.end()) return c;
        return -1;
    }
    void waitForShareText() {
        ASSERT_TRUE(h->advanceUntil([&] { return !game->getShareText().empty(); }, 20));
        h->advance(1.0);  // the advert step follows the buttons
    }
    // The whole run of a player who clears `stages` stages, then taps an
    // empty cell. Returns the rabbits of the stage that was missed.
    std::vector<int> playStagesThenMiss(int stages, int& wrongCell) {
        for (int s = 0; s < stages; ++s) {
            const int expected = game->getRabbitCount();
            const auto rabbits = watchStage();
            EXPECT_EQ(int(rabbits.size()), expected) << "stage " << s + 1;
            for (int c : rabbits) tap(c);
        }
        const auto rabbits = watchStage();
        wrongCell = emptyCell(rabbits);
        tap(wrongCell);
        return rabbits;
    }

    std::unique_ptr<harness::Harness> h;
    PlayMatrix* game = nullptr;
};

TEST_F(MatrixScreen, BoardSitsOnTheCanvas) {
    harness::HarnessOptions big = small();
    big.width = 1080;
    big.height = 1920;
    start(big);
    // Banner 150, cell 210, gap 3, margin 9.
    const float at[5] = {114, 327, 540, 753, 966}, up[5] = {264, 477, 690, 903, 1116};
    for (int cell = 0; cell < 25; ++cell) {
        auto* sprite = game->getCellSprite(cell);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), at[cell % 5]) << cell;
        EXPECT_FLOAT_EQ(sprite->getPositionY(), up[cell / 5]) << cell;
        EXPECT_EQ(sprite->getContentSize(), engine::Size(210, 210));
        EXPECT_EQ(game->getOkSprite(cell)->getPosition(), sprite->getPosition());
        EXPECT_FALSE(game->getOkSprite(cell)->isVisible());
        EXPECT_FALSE(game->getNgSprite(cell)->isVisible());
        EXPECT_EQ(game->getCellButton(cell)->getPosition(), sprite->getPosition());
    }
    EXPECT_EQ(game->getInfoScoreLabel()->getString(), "Score 0");
}

TEST_F(MatrixScreen, StageTimingFromAnnouncementToTaps) {
    // The announcement at once, the rabbits 2.0 s later for 3 x 0.1 + 1.5 s,
    // taps 0.25 s after they turn back.
    h->advance(0.5);
    auto texts = h->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3 rabbits!"), texts.end());
    h->advance(1.45);
    EXPECT_EQ(countEffect("se_kick.mp3"), 0);
    h->advance(0.1);
    EXPECT_EQ(countEffect("se_kick.mp3"), 1);
    EXPECT_EQ(game->getGameState(), GameState::kShowing);
    h->advance(0.2);
    EXPECT_EQ(cellsShowing(kRabbit).size(), 3u);
    h->advance(1.6);  // 3.85 s
    EXPECT_EQ(countEffect("se_kick.mp3"), 2);
    h->advance(0.15);  // 4.0 s
    EXPECT_TRUE(cellsShowing(kRabbit).empty());
    EXPECT_EQ(game->getGameState(), GameState::kShowing);
    h->advance(0.1);  // 4.1 s
    EXPECT_EQ(game->getGameState(), GameState::kAcceptingTaps);
    EXPECT_EQ(game->getTipLabel()->getString(), "Found 0 / 3");
}

TEST_F(MatrixScreen, PlayerClearsFourStagesThenMisses) {
    // Stage 1 in detail: every find clicks and counts.
    auto rabbits = watchStage();
    ASSERT_EQ(rabbits.size(), 3u);
    tap(rabbits[0]);
    EXPECT_EQ(game->getTipLabel()->getString(), "Found 1 / 3");
    EXPECT_EQ(game->getInfoScoreLabel()->getString(), "Score 1");
    h->advance(0.25);
    EXPECT_EQ(cellsShowing(kRabbit), std::vector<int>{rabbits[0]});
    // The OK mark waits, invisible, for the end of the run.
    EXPECT_TRUE(game->getOkSprite(rabbits[0])->isVisible());
    EXPECT_EQ(game->getOkSprite(rabbits[0])->getOpacity(), 0);
    tap(rabbits[1]);
    tap(rabbits[2]);
    EXPECT_EQ(countEffect("se_ok.mp3"), 1);
    EXPECT_EQ(game->getGameState(), GameState::kCleared);
    EXPECT_EQ(game->getRabbitCount(), 4);

    // Stages 2 to 4, then a tap on an empty cell of stage 5.
    int wrong = -1;
    const auto missed = playStagesThenMiss(3, wrong);
    ASSERT_EQ(missed.size(), 7u);
    EXPECT_EQ(game->getScore(), 18);
    EXPECT_EQ(game->getClearedCount(), 6);
    EXPECT_EQ(game->getGameState(), GameState::kOver);
    EXPECT_EQ(countEffect("se_click.mp3"), 18);
    EXPECT_EQ(countEffect("se_ok.mp3"), 4);
    EXPECT_EQ(countEffect("se_kick.mp3"), 10);
    EXPECT_EQ(countEffect("se_cancel.mp3"), 1);
    EXPECT_EQ(game->getInfoScoreLabel()->getString(), "Score 18");
    EXPECT_EQ(SaveData::loadInt(kKeyMBestScore), 18);

    // The missed rabbits come back with their OK marks; the wrong cell is marked NG.
    h->advance(0.3);
    auto shownRabbits = cellsShowing(kRabbit);
    auto sortedMissed = missed;
    std::sort(sortedMissed.begin(), sortedMissed.end());
    EXPECT_EQ(shownRabbits, sortedMissed);
    for (int c = 0; c < 25; ++c) {
        const bool isMissed = std::find(missed.begin(), missed.end(), c) != missed.end();
        EXPECT_EQ(harness::Harness::isShown(game->getOkSprite(c)), isMissed) << c;
        EXPECT_EQ(harness::Harness::isShown(game->getNgSprite(c)), c == wrong) << c;
    }

    waitForShareText();
    EXPECT_EQ(game->getShareText(),
              "I found 18 rabbits!\nMost at once: 6 rabbits\nBetter than 10.4% of players\nHow many can you find?");
    EXPECT_NE(h->button("btn_rate.png"), nullptr);  // a new record on a version never rated
}

TEST_F(MatrixScreen, ChineseShareText) {
    start(small(engine::Language::ChineseSimplified));
    SaveData::saveInt(kKeyMBestScore, 30);
    int wrong = -1;
    playStagesThenMiss(4, wrong);
    EXPECT_EQ(game->getInfoScoreLabel()->getString(), "得分 18");
    EXPECT_EQ(SaveData::loadInt(kKeyMBestScore), 30);  // no record, nothing stored
    waitForShareText();
    EXPECT_EQ(game->getShareText(), "我找到了18只兔子！\n一次最多记住6只\n超过了10.4%的玩家！\n你能找到几只？");
    EXPECT_EQ(h->button("btn_rate.png"), nullptr);
}

TEST_F(MatrixScreen, TapsOutsideTheirTurnChangeNothing) {
    tap(0);  // during the announcement
    h->advance(2.1);
    ASSERT_EQ(countEffect("se_kick.mp3"), 1);
    const auto rabbits = cellsShowing(kRabbit);
    ASSERT_EQ(rabbits.size(), 3u);
    tap(rabbits[0]);  // while the rabbits are shown
    tap(emptyCell(rabbits));
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getGameState(), GameState::kShowing);
    ASSERT_TRUE(h->advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 5));
    EXPECT_EQ(countEffect("se_click.mp3"), 0);
    EXPECT_EQ(countEffect("se_cancel.mp3"), 0);

    tap(rabbits[0]);
    tap(rabbits[0]);  // a found rabbit again
    EXPECT_EQ(game->getScore(), 1);
    EXPECT_EQ(countEffect("se_click.mp3"), 1);
    tap(rabbits[1]);
    tap(rabbits[2]);
    ASSERT_EQ(game->getGameState(), GameState::kCleared);
    tap(emptyCell(rabbits));  // after the stage is cleared
    EXPECT_EQ(game->getGameState(), GameState::kCleared);
    EXPECT_EQ(countEffect("se_cancel.mp3"), 0);
    EXPECT_EQ(countEffect("se_click.mp3"), 3);
}

// A miss with nothing found: score 0 equals the stored 0, so no record, one
// blossom, and the promotion layer in place of the rate button. The shared
// counter at 3 and 4: the second of these result screens is the fifth.
TEST_F(MatrixScreen, ZeroScoreRunAndTheAdvertOnTheFifthResultScreen) {
    SaveData::saveInt(kKeyGameInterstitial, 3);
    int wrong = -1;
    playStagesThenMiss(0, wrong);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(countEffect("se_cancel.mp3"), 1);
    waitForShareText();
    EXPECT_EQ(SaveData::loadInt(kKeyMBestScore), 0);
    EXPECT_EQ(h->button("btn_rate.png"), nullptr);
    EXPECT_EQ(h->visibleSprites("icon_center_mini_sakura01.png").size(), 1u);
    EXPECT_EQ(h->visibleSprites("score_star_one.png").size(), 1u);
    EXPECT_EQ(game->getShareText().substr(0, 19), "I found 0 rabbits!\n");
    EXPECT_EQ(h->java().count("displayInterstitial"), 0u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 4);

    ASSERT_TRUE(h->tap(h->button("btn_play.png")));
    h->advance(0.5);
    game = h->find<PlayMatrix>();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->isResultShown());
    playStagesThenMiss(0, wrong);
    waitForShareText();
    EXPECT_EQ(h->java().count("displayInterstitial"), 1u);
    EXPECT_EQ(SaveData::loadInt(kKeyGameInterstitial), 5);
}

}  // namespace
