// The scripted player of this mode, which the demo's pictures and the
// every-mode suite depend on: the run it plays and the moments it shows.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "harness.h"
#include "scenes/GameMode.h"
#include "scenes/PlayPosition.h"

namespace {


TEST(PositionScript, PlaysTheRunTheDemoPhotographs) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    const GameMode* mode = findGameMode("position");
    ASSERT_NE(mode, nullptr);
    engine::Director::instance().replaceScene(mode->createScene());
    h.advance(0.6);
    auto* game = h.find<PlayPosition>();
    ASSERT_NE(game, nullptr);
    harness::ScriptPlayer player(h);
    // The picture shows two different cards face up.
    player.onShot = [&](const std::string&) {
        std::vector<int> up;
        for (int c = 0; c < PlayPosition::kCardCount; ++c)
            if (game->getCardStates()[size_t(c)] == PlayPosition::kFaceUp) up.push_back(c);
        ASSERT_EQ(up.size(), 2u);
        EXPECT_NE(game->getCardPictures()[size_t(up[0])], game->getCardPictures()[size_t(up[1])]);
    };
    mode->autoplay(player, *game);
    EXPECT_EQ(player.shots, (std::vector<std::string>{"two-up"}));
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
    EXPECT_TRUE(game->isFinished());
    EXPECT_GT(game->getResult().score, 0);
}

}  // namespace
