// What the real screens cost to show: a board waiting for a tap and a
// finished result screen draw nothing after their first frame, while the
// menu's star field is drawn every frame but only where it moves.
#include <gtest/gtest.h>

#include <limits>

#include "engine/director.h"
#include "order_support.h"

namespace {

using namespace ordertest;

// Frames drawn over `seconds` of frame steps, drawing as the window does.
uint64_t framesOver(harness::Harness& h, double seconds) {
    auto& director = engine::Director::instance();
    director.setDrawOnlyWhenNeeded(false);
    const uint64_t before = director.framesDrawn();
    h.advance(seconds);
    return director.framesDrawn() - before;
}

TEST(ScreenFrames, StillScreensDrawNothingAfterTheirFirstFrame) {
    harness::Harness h(smallScreen());
    PlayOrder* game = startOrder(h);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(h.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20));
    framesOver(h, 1.0 / 60.0);
    EXPECT_EQ(framesOver(h, 10), 0u) << "the board waiting for a tap";
    // Nothing is due either: the desktop loop sleeps until input.
    EXPECT_EQ(engine::Director::instance().secondsUntilNextStep(), std::numeric_limits<double>::infinity());

    const int wrong = game->getOrderList().front() == 0 ? 1 : 0;
    tapCell(h, game, wrong);
    ASSERT_TRUE(waitForResultButtons(h));
    h.advance(1);
    framesOver(h, 1.0 / 60.0);
    EXPECT_EQ(framesOver(h, 10), 0u) << "the result screen after its count-up";
}

TEST(ScreenFrames, TheMenuRepaintsOnlyWhereItsStarsAndHintsMove) {
    harness::Harness h(smallScreen());
    h.advance(3);  // the entrance is over
    auto& director = engine::Director::instance();
    framesOver(h, 1.0 / 60.0);
    const engine::Size size = director.getWinSize();
    double repainted = 0;
    const int frames = 120;
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(framesOver(h, 1.0 / 60.0), 1u) << "frame " << i << " was not drawn";
        const auto& areas = director.repaintedAreas();
        ASSERT_FALSE(areas.empty()) << "frame " << i << " was drawn whole";
        for (const auto& r : areas) repainted += r.size.width * r.size.height;
    }
    EXPECT_LT(repainted / frames, 0.25 * size.width * size.height) << "share of the screen repainted per frame";
}

}  // namespace
