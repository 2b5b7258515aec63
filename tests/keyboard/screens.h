// Opening each screen of the game in a booted harness, for suites that go
// through them all.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "../order/order_support.h"
#include "app/GameApp.h"
#include "engine/focus.h"
#include "harness.h"
#include "scenes/GameMode.h"
#include "scenes/GameScreen.h"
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

inline engine::Vec2 centerOf(engine::Node* n) {
    auto s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

inline std::string imageOf(engine::Node* n) {
    auto* item = dynamic_cast<engine::MenuItemSprite*>(n);
    if (!item) return "slider";
    return item->normalImage() ? item->normalImage()->textureFile() : "?";
}

// The name of the first mode's menu button, where the focus starts.
inline std::string firstGame() { return MainMenu::gameButtonName(gameModes().front()); }

// The running game when it plays exactly this mode (never a mode derived from it).
inline GameScreen* runningMode(const harness::Harness& h, const std::string& id) {
    auto* game = h.find<GameScreen>();
    return game && game->mode().id == id ? game : nullptr;
}

// A point of the backdrop, on no shown button: where a click touches nothing
// whatever modes the menu holds. Searched from the top down.
inline engine::Vec2 backdropPoint(const harness::Harness& h) {
    const engine::Size size = engine::Director::instance().getVisibleSize();
    for (float y = size.height - 10; y > 10; y -= 10)
        for (float x = 10; x < size.width - 10; x += 10) {
            bool onButton = false;
            for (auto* item : h.findAllOf<engine::MenuItemSprite>())
                onButton = onButton || (harness::Harness::isShown(item) && item->worldRect().contains({x, y}));
            if (!onButton) return {x, y};
        }
    ADD_FAILURE() << "no bare backdrop on this screen";
    return {0, 0};
}

// A menu control by the name the menu gives it ("mode:<id>"), visible or not.
inline engine::MenuItemSprite* namedControl(const harness::Harness& h, const std::string& name) {
    for (auto* item : h.findAllOf<engine::MenuItemSprite>())
        if (item->getName() == name) return item;
    return nullptr;
}

// A control as a player would name it: a mode's menu button by its mode,
// another button by its image, and a board cell by its row (from the top)
// and column.
inline std::string describe(harness::Harness& h, engine::Node* n) {
    if (!n) return "nothing";
    if (n->getName().rfind("mode:", 0) == 0) return n->getName();
    std::string image = imageOf(n);
    if (image != "btn_alpha.png") return image;
    std::set<int> xs, ys;
    for (auto* item : h.findAllOf<engine::MenuItemSprite>())
        if (imageOf(item) == image) {
            xs.insert(int(centerOf(item).x));
            ys.insert(-int(centerOf(item).y));
        }
    engine::Vec2 c = centerOf(n);
    int col = int(std::distance(xs.begin(), xs.find(int(c.x))));
    int row = int(std::distance(ys.begin(), ys.find(-int(c.y))));
    return "cell r" + std::to_string(row) + "c" + std::to_string(col);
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
