// The scripted player of this mode, which the demo's pictures and the
// every-mode suite depend on: the run it plays and the moments it shows.
#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "engine/services.h"
#include "harness.h"
#include "scenes/GameMode.h"
#include "scenes/PlayOrder.h"

namespace {


TEST(OrderScript, PlaysTheRunTheDemoPhotographs) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    const GameMode* mode = findGameMode("order");
    ASSERT_NE(mode, nullptr);
    engine::Director::instance().replaceScene(mode->createScene());
    h.advance(0.6);
    auto* game = h.find<PlayOrder>();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(h);
    // The demonstration's picture shows a lit cell; the cleared one the
    // level's path tapped back, before the next announcement.
    player.onShot = [&](const std::string& name) {
        if (name == "demonstration") {
            EXPECT_EQ(game->getGameState(), GameState::kShowing);
            EXPECT_EQ(h.visibleSprites("bg_order_sun.png").size(), 1u);
        }
        if (name == "cleared") {
            EXPECT_EQ(game->getGameState(), GameState::kCleared);
            EXPECT_EQ(game->getLevel(), 3);
        }
    };
    mode->autoplay(player, *game);
    EXPECT_EQ(player.shots, (std::vector<std::string>{"demonstration", "cleared"}));
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
    EXPECT_EQ(game->getLevel(), 4);
    EXPECT_EQ(game->getResult().score, 4) << "three levels cleared, the fourth lost";
}

// Every path 1, 0, 1, 0...: the script's wrong tap must not be the path's
// second cell even when that is cell 0.
TEST(OrderScript, LosesTheFourthLevelWhateverItsPath) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    // 465 picks cell 1 first (mod 16), then neighbour 0 of cell 1 (mod 5), then 1 of cell 0 (mod 3).
    engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{465}));
    const GameMode* mode = findGameMode("order");
    engine::Director::instance().replaceScene(mode->createScene());
    h.advance(0.6);
    auto* game = h.find<PlayOrder>();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(h);
    mode->autoplay(player, *game);
    ASSERT_EQ(game->getOrderList(), (std::vector<int>{1, 0, 1, 0}));
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5)) << "the fourth level was not lost";
    EXPECT_EQ(game->getResult().score, 4);
}

// The bench's wrong tap is never the cell the path expects, wherever the
// path starts or how far the player got.
TEST(OrderScript, TheLosingTapIsNeverTheExpectedCell) {
    for (uint32_t first : {0u, 15u, 5u}) {
        SCOPED_TRACE(first);
        harness::Harness h(harness::smallScreen());
        harness::freshInstall();
        // Every draw `first`: the path starts on that cell.
        engine::setRandomSource(std::make_shared<harness::FixedRandom>(std::vector<uint32_t>{first}));
        const GameMode* mode = findGameMode("order");
        engine::Director::instance().replaceScene(mode->createScene());
        h.advance(0.6);
        auto* game = h.find<PlayOrder>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(h.advanceUntil([&] { return mode->losingTap(*game) != nullptr; }, 20));
        const auto path = game->getOrderList();
        ASSERT_EQ(path.front(), int(first));
        for (size_t taps = 0; taps + 1 < path.size(); ++taps) {
            EXPECT_NE(mode->losingTap(*game), game->getMoonSprite(path[taps])) << "after " << taps << " taps";
            h.tap(game->getMoonSprite(path[taps]));
            h.advance(0.2);
        }
    }
}

}  // namespace
