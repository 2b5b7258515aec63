// Every screen can be played without a pointer: arrows move the focus ring,
// Enter or Space taps. These players use the keyboard alone.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameApp.h"
#include "engine/focus.h"
#include "harness.h"
#include "scenes/MainMenu.h"
#include "scenes/PlayOrder.h"
#include "scenes/PlayPosition.h"
#include "screens.h"

namespace {

using screens_test::namedControl;
using screens_test::runningMode;

engine::Vec2 centerOf(engine::Node* n) {
    auto s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

engine::Node* focusedNow(harness::Harness&) {
    return keyboardFocus().focused(engine::Director::instance().getRunningScene());
}

// Moves the focus onto `target` with arrow keys, looking only at where the
// ring is, then presses `press` (Enter or Space).
void pressWithKeys(harness::Harness& h, engine::Node* target, int press = engine::kKeyEnter) {
    ASSERT_NE(target, nullptr);
    for (int step = 0; step < 40 && focusedNow(h) != target; ++step) {
        engine::Node* at = focusedNow(h);
        if (!at) {
            h.pressKey(engine::kKeyDown);
            continue;
        }
        engine::Vec2 d = centerOf(target) - centerOf(at);
        int key = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? engine::kKeyRight : engine::kKeyLeft)
                                                  : (d.y > 0 ? engine::kKeyUp : engine::kKeyDown);
        h.pressKey(key);
    }
    ASSERT_EQ(focusedNow(h), target) << "the arrow keys could not reach the control";
    h.pressKey(press);
    h.advance(0.05);
}

// The cell button of the Order board under a moon sprite.
engine::Node* orderCellButton(harness::Harness& h, PlayOrder* game, int cell) {
    engine::Vec2 p = centerOf(game->getMoonSprite(cell));
    for (auto* item : h.findAllOf<engine::MenuItemSprite>()) {
        if (item->normalImage() && item->normalImage()->textureFile() == "btn_alpha.png" &&
            item->worldRect().contains(p))
            return item;
    }
    return nullptr;
}

TEST(KeyboardPlay, OrderGameToLevelThreeFromTheMenu) {
    harness::Harness h;
    h.advance(3.0);
    pressWithKeys(h, namedControl(h, "mode:order"));
    h.advance(0.5);
    auto* game = dynamic_cast<PlayOrder*>(runningMode(h, "order"));
    ASSERT_NE(game, nullptr) << "Enter on the focused Order button did not open the game";
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(h.advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20));
        for (int cell : game->getOrderList()) pressWithKeys(h, orderCellButton(h, game, cell), engine::kKeySpace);
    }
    ASSERT_TRUE(h.advanceUntil([&] { return game->getLevel() == 3 && game->getGameState() == GameState::kAcceptingTaps; }, 20));
    EXPECT_EQ(game->getLevel(), 3);
    EXPECT_FALSE(game->isResultShown());
}

TEST(KeyboardPlay, PositionGameFinishedWithTheKeyboardAlone) {
    harness::Harness h;
    engine::Director::instance().replaceScene(PlayPosition::createScene(), 0.25f, engine::Color3::white());
    h.advance(1.0);
    auto* game = h.find<PlayPosition>();
    ASSERT_NE(game, nullptr);
    const auto pictures = game->getCardPictures();
    std::vector<bool> done(16, false);
    for (int a = 0; a < 16; ++a) {
        if (done[size_t(a)]) continue;
        for (int b = a + 1; b < 16; ++b) {
            if (pictures[size_t(b)] != pictures[size_t(a)]) continue;
            pressWithKeys(h, game->getCardButton(a));
            h.advance(0.3);
            pressWithKeys(h, game->getCardButton(b));
            h.advance(0.3);
            done[size_t(a)] = done[size_t(b)] = true;
            break;
        }
    }
    EXPECT_TRUE(game->isFinished());
    ASSERT_TRUE(h.advanceUntil([&] { return game->isResultShown(); }, 5));
}

TEST(KeyboardPlay, FocusSkipsHiddenControlsAndLeavesWithTheScreen) {
    harness::Harness h;
    h.advance(3.0);
    // Only shown buttons take the focus: the music-off image is hidden.
    for (int i = 0; i < 12; ++i) {
        h.pressKey(i % 2 ? engine::kKeyRight : engine::kKeyDown);
        auto* at = focusedNow(h);
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(at->isVisibleInTree());
    }
    pressWithKeys(h, namedControl(h, "mode:position"));
    h.advance(1.0);
    ASSERT_NE(runningMode(h, "position"), nullptr);
    // The menu's button is gone with its scene; nothing is focused until an arrow.
    EXPECT_EQ(focusedNow(h), nullptr);
}

}  // namespace
