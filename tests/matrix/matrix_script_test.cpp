// The scripted player of this mode, which the demo's pictures and the
// every-mode suite depend on: the run it plays and the moments it shows.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "harness.h"
#include "scenes/GameMode.h"
#include "scenes/PlayMatrix.h"

namespace {

// The cells the script taps on seed 1, in order.
const std::vector<int> kSeedOneTaps = {16, 18, 19, 3, 23, 10, 24, 20, 1};

TEST(MatrixScript, PlaysTheRunTheDemoPhotographs) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    const GameMode* mode = findGameMode("matrix");
    ASSERT_NE(mode, nullptr);
    engine::Director::instance().replaceScene(mode->createScene());
    h.advance(0.6);
    auto* game = h.find<PlayMatrix>();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(h);
    // The rabbits' picture shows the second stage's four rabbits out; the
    // last one the run over, the missed rabbits marked.
    player.onShot = [&](const std::string& name) {
        if (name == "rabbits") {
            EXPECT_EQ(game->getGameState(), GameState::kShowing);
            EXPECT_EQ(h.visibleSprites("btn_matrix5_rabbit.png").size(), 4u);
        }
        if (name == "over") EXPECT_EQ(game->getGameState(), GameState::kOver);
    };
    mode->autoplay(player, *game);
    // Seed 1's run, cell by cell: the demo's pictures show exactly this.
    EXPECT_EQ(player.tappedCells(mode->probe(*game)), kSeedOneTaps);
    EXPECT_EQ(player.shots, (std::vector<std::string>{"rabbits", "over"}));
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
    EXPECT_EQ(game->getScore(), 3 + 4 + 1) << "two stages cleared, one rabbit of the third";
}

}  // namespace
