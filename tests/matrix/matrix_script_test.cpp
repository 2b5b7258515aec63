// The scripted player of this mode, which the demo's pictures and the
// every-mode suite depend on: the run it plays and the moments it shows.
#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "engine/services.h"
#include "harness.h"
#include "scenes/GameMode.h"
#include "scenes/PlayMatrix.h"

namespace {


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
    EXPECT_EQ(player.shots, (std::vector<std::string>{"rabbits", "over"}));
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
    EXPECT_EQ(game->getScore(), 3 + 4 + 1) << "two stages cleared, one rabbit of the third";
}

// The bench's wrong tap is an empty cell, also when the first cells hold
// rabbits or rabbits already found.
TEST(MatrixScript, TheLosingTapIsNeverARabbit) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    // Every draw 0: the rabbits take the first cells.
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{0}));
    const GameMode* mode = findGameMode("matrix");
    engine::Director::instance().replaceScene(mode->createScene());
    h.advance(0.6);
    auto* game = h.find<PlayMatrix>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(h.advanceUntil([&] { return mode->losingTap(*game) != nullptr; }, 20));
    const auto rabbits = game->getRabbitCells();
    ASSERT_EQ(rabbits.front(), 0);
    auto isRabbitButton = [&](const engine::Node* n) {
        for (int r : rabbits)
            if (game->getCellButton(r) == n) return true;
        return false;
    };
    EXPECT_FALSE(isRabbitButton(mode->losingTap(*game)));
    h.tap(game->getCellButton(rabbits.front()));  // one found
    h.advance(0.2);
    EXPECT_FALSE(isRabbitButton(mode->losingTap(*game)));
    ASSERT_TRUE(h.tap(mode->losingTap(*game)));
    EXPECT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
}

}  // namespace
