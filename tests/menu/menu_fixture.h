// What the menu suites share: a harness booted on the main menu, and ways to
// reach the menu's buttons and to bring the menu back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "harness.h"
#include "scenes/MainMenu.h"

namespace menu_test {

// The menu of the running scene, or null.
inline MainMenu* runningMenu(const harness::Harness& h) { return h.find<MainMenu>(); }

// Shows a new menu at once, its entering transition finished (as launch does).
inline MainMenu* showNewMenu(harness::Harness& h) {
    auto& director = engine::Director::instance();
    engine::Scene* scene = MainMenu::createScene();
    if (director.getRunningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    return runningMenu(h);
}

// The launch normally leaves the menu running; if it did not, shows one.
inline MainMenu* bootMenu(harness::Harness& h) {
    if (MainMenu* menu = runningMenu(h)) return menu;
    return showNewMenu(h);
}

// A menu item by image, visible or not, in the running scene.
inline engine::MenuItemSprite* item(const harness::Harness& h, const std::string& image) {
    for (auto* i : h.findAllOf<engine::MenuItemSprite>())
        if (i->normalImage() && i->normalImage()->textureFile() == image) return i;
    return nullptr;
}

// A control as the menu names it: a game mode's button by "mode:<id>"
// (visible or not), any other by its image, visible.
inline engine::MenuItemSprite* control(const harness::Harness& h, const std::string& what) {
    if (what.rfind("mode:", 0) != 0) return h.button(what);
    for (auto* i : h.findAllOf<engine::MenuItemSprite>())
        if (i->getName() == what) return i;
    return nullptr;
}

// The first mode's button, the one a player meets first.
inline engine::MenuItemSprite* firstGameButton(const harness::Harness& h) {
    return control(h, MainMenu::gameButtonName(gameModes().front()));
}

inline engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

inline int countOf(const std::vector<engine::SoundEvent>& sounds, engine::SoundEvent::Kind kind) {
    int n = 0;
    for (auto& e : sounds) n += e.kind == kind;
    return n;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<harness::Harness>();
        menu = bootMenu(*h);
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override { h.reset(); }

    std::unique_ptr<harness::Harness> h;
    MainMenu* menu = nullptr;
};

}  // namespace menu_test
