// Opening each screen of the game in a booted harness, for suites that go
// through them all.
#pragma once

#include <gtest/gtest.h>

#include "../order/order_support.h"
#include "app/GameApp.h"
#include "engine/focus.h"
#include "harness.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "scenes/PlayMatrix.h"
#include "scenes/PlayPosition.h"

namespace screens_test {

inline void show(harness::Harness& h, engine::Scene* scene) {
    engine::Director::instance().replaceScene(scene);
    h.advance(1.0);
    keyboardFocus().clear();
}

// A first run, so the rate button (not the promotion) is on the right.
inline void showResult(harness::Harness& h) {
    auto* game = ordertest::startOrder(h);
    ASSERT_NE(game, nullptr);
    ASSERT_GE(ordertest::failLevel(h, game), 0);
    ASSERT_TRUE(ordertest::waitForResultButtons(h));
    h.advance(0.5);
    keyboardFocus().clear();
}

enum Screen { Menu, Order, Position, Matrix, Reminders, Result };

inline void open(harness::Harness& h, Screen s) {
    switch (s) {
    case Menu: show(h, MainMenu::createScene()); break;
    case Order: show(h, PlayOrder::createScene()); break;
    case Position: show(h, PlayPosition::createScene()); break;
    case Matrix: show(h, PlayMatrix::createScene()); break;
    case Reminders: show(h, NotificationOption::createScene()); break;
    case Result:
        // One run serves every case: a second would show the promotion, not the rate button.
        if (auto* game = ordertest::runningOrder(h); game && game->isResultShown())
            keyboardFocus().clear();
        else
            showResult(h);
        break;
    }
}

}  // namespace screens_test
