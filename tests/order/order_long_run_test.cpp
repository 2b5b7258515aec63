// A perfect player through level 47 who fails on level 48: the timeline
// between levels, every tenth level fast and announced in red, and the
// result of a long run (count-up in steps of 2, five blossoms). Level 48
// is where a step of level / 16 would already be 3.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "order_support.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"

namespace {

using namespace ordertest;

double now() { return engine::Director::instance().elapsedTime(); }

// The announcement band while it is shown: the full-width solid sprite.
const engine::Sprite* shownBand(const harness::Harness& h, PlayOrder* game) {
    for (auto* sprite : h.findAllOf<engine::Sprite>()) {
        if (sprite->getParent() == game && sprite->textureFile().empty() && harness::Harness::isShown(sprite) &&
            sprite->getTextureRect().size.width == engine::Director::instance().getVisibleSize().width)
            return sprite;
    }
    return nullptr;
}

struct LevelSeen {
    std::vector<int> path;
    std::vector<double> kicks;  // when each cell lit
    engine::Color3 band;
};

// Watches one level from wherever the game is: the band's colour while it
// is up, then each lit cell with its moment.
LevelSeen watchLevel(harness::Harness& h, PlayOrder* game) {
    LevelSeen seen;
    size_t heard = h.effects().size();
    bool bandSeen = false;
    const double frame = 1.0 / 60.0;
    h.advanceUntil(
        [&] {
            if (!bandSeen) {
                if (const auto* band = shownBand(h, game)) {
                    seen.band = band->getColor();
                    bandSeen = true;
                }
            }
            const auto effects = h.effects();
            for (; heard < effects.size(); ++heard) {
                if (effects[heard] != "se_kick.mp3") continue;
                const auto lit = cellsShowing(h, game, "bg_order_sun.png");
                seen.path.push_back(lit.size() == 1 ? lit.front() : -1);
                seen.kicks.push_back(now());
            }
            return game->getGameState() == GameState::kAcceptingTaps;
        },
        30, frame);
    return seen;
}

TEST(OrderLongRun, FortyEightLevelsKeepTheirTimelineAndTheResultCountsInSteps) {
    resetLocalizedStringsForTests();
    harness::Harness h(smallScreen());
    freshInstall();
    const double started = now();
    PlayOrder* game = startOrder(h);
    const double frame = 1.0 / 60.0;
    double clearedAt = -1;

    for (int level = 1; level <= 48; ++level) {
        const LevelSeen seen = watchLevel(h, game);
        ASSERT_EQ(int(seen.path.size()), PlayOrder::orderLengthForLevel(level)) << "level " << level;
        ASSERT_EQ(game->getLevel(), level);

        // From the start, and from the last correct tap, to the first lit cell.
        const double wait = level == 1 ? seen.kicks.front() - started : seen.kicks.front() - clearedAt;
        EXPECT_NEAR(wait, level == 1 ? 2.0 : 2.5, 2 * frame) << "level " << level;

        const bool fast = level % 10 == 0;
        const engine::Color3 expectedBand = fast ? engine::Color3(255, 0, 0) : engine::Color3(73, 52, 146);
        EXPECT_TRUE(seen.band == expectedBand) << "band of level " << level;
        for (size_t i = 1; i < seen.kicks.size(); ++i)
            EXPECT_NEAR(seen.kicks[i] - seen.kicks[i - 1], fast ? 0.2 : 0.4, 1.5 * frame) << "level " << level;

        if (level == 48) {
            tapCell(h, game, (seen.path.front() + 1) % PlayOrder::cardCount);
            break;
        }
        for (int cell : seen.path) tapCell(h, game, cell);
        clearedAt = now();
        ASSERT_EQ(game->getGameState(), GameState::kCleared);
    }

    std::vector<std::string> counted;
    ASSERT_TRUE(h.advanceUntil(
        [&] {
            const std::string row = trimmed(readDigitRow(h, true));
            if (!row.empty() && (counted.empty() || counted.back() != row)) counted.push_back(row);
            return h.button("btn_play.png") != nullptr;
        },
        20));
    std::vector<std::string> twos;
    for (int n = 2; n <= 48; n += 2) twos.push_back(std::to_string(n));
    EXPECT_EQ(counted, twos);
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), 48);
    EXPECT_EQ(h.visibleSprites("score_star_one.png").size(), 5u);
    EXPECT_EQ(h.visibleSprites("icon_center_mini_sakura05.png").size(), 1u);
    EXPECT_EQ(game->getShareText(),
              "I reached level 48!\nLast path: 8 cells\nBetter than 53.4% of players\nCan you beat my memory?");
}

}  // namespace
