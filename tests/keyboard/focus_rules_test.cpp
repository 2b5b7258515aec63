// Where the keyboard focus goes on each screen: the first arrow in a game
// lands on the board, panels hide what they cover, a touch hides the ring
// until the next key, a captured picture never shows it, and on the
// desktop Escape and Backspace press a screen's own back button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/focus.h"
#include "harness.h"
#include "scenes/MainMenu.h"
#include "scenes/NotificationOption.h"
#include "screens.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

using namespace screens_test;

namespace {

engine::Node* focusedNow() { return keyboardFocus().focused(engine::Director::instance().getRunningScene()); }

class FocusRules : public ::testing::Test {
protected:
    void TearDown() override {
        NotificationOption::waitForCommitWorkers();
        keyboardFocus().setBackKeysPressBackButton(false);
        keyboardFocus().clear();
    }
};

TEST_F(FocusRules, ArrowsOnEachScreenReachTheExpectedControl) {
    using K = std::vector<int>;
    const int D = engine::kKeyDown, U = engine::kKeyUp, L = engine::kKeyLeft, R = engine::kKeyRight;
    struct Case {
        Screen screen;
        K keys;
        std::string focused;
    };
    const Case cases[] = {
        // The first arrow lands on the first mode's button, whatever else the menu holds.
        {Menu, {D}, firstGame()},
        // In a game the first arrow lands on the board, whichever arrow it is.
        {Order, {D}, "cell r0c0"},
        {Order, {L}, "cell r0c0"},
        {Order, {D, D, R}, "cell r1c1"},
        {Order, {R, R, R, R}, "cell r0c3"},
        {Order, {D, U}, "btn_back.png"},  // the back button stays reachable
        {Position, {U}, "cell r0c0"},
        {Position, {R, D, D, D}, "cell r3c0"},
        {Matrix, {D}, "cell r0c0"},
        {Matrix, {R, R, R, R, R}, "cell r0c4"},
        {Reminders, {D}, "btn_back.png"},
        {Reminders, {D, D}, "option_week.png"},
        // The result panel covers the board: its cells are out of reach.
        {Result, {D}, "btn_back.png"},
        {Result, {D, D}, "btn_play.png"},
        {Result, {D, D, R}, "bg_result_share.png"},
        {Result, {D, D, R, R}, "btn_rate.png"},
        {Result, {D, D, R, R, D, L, L}, "btn_play.png"},
    };
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    h.advance(3.0);
    for (const auto& c : cases) {
        open(h, c.screen);
        std::string trail;
        for (int key : c.keys) {
            h.pressKey(key);
            trail += describe(h, focusedNow()) + " ";
        }
        EXPECT_EQ(describe(h, focusedNow()), c.focused) << "screen " << c.screen << ", went " << trail;
    }
}

TEST_F(FocusRules, NoCoveredCellIsEverFocusable) {
    harness::Harness h(harness::smallScreen());
    harness::freshInstall();
    showResult(h);
    std::vector<std::string> reachable;
    for (auto* c : engine::focusableControls(h.scene())) reachable.push_back(imageOf(c));
    std::sort(reachable.begin(), reachable.end());
    EXPECT_EQ(reachable, (std::vector<std::string>{"bg_result_share.png", "btn_back.png", "btn_play.png", "btn_rate.png"}));
}

TEST_F(FocusRules, ATouchHidesTheRingUntilTheNextKey) {
    harness::Harness h(harness::smallScreen());
    h.advance(3.0);
    auto* scene = h.scene();
    h.pressKey(engine::kKeyDown);
    ASSERT_EQ(describe(h, focusedNow()), firstGame());
    EXPECT_TRUE(keyboardFocus().ringShown(scene));

    const engine::Vec2 backdrop = backdropPoint(h);
    h.tapPoint(backdrop);  // no control there
    h.advance(0.1);
    EXPECT_FALSE(keyboardFocus().ringShown(scene));
    // The first key shows the ring where it was; Enter presses nothing unseen.
    h.pressKey(engine::kKeyEnter);
    h.advance(0.5);
    EXPECT_EQ(h.scene(), scene);
    EXPECT_TRUE(keyboardFocus().ringShown(scene));
    EXPECT_EQ(describe(h, focusedNow()), firstGame());
    // After a touch, an arrow too only shows the ring; the next one moves it.
    h.tapPoint(backdrop);
    h.pressKey(engine::kKeyRight);
    EXPECT_EQ(describe(h, focusedNow()), firstGame());
    h.pressKey(engine::kKeyRight);
    EXPECT_NE(describe(h, focusedNow()), firstGame());
}

std::optional<engine::Image> readImage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return engine::decodeImage(bytes.data(), bytes.size());
}

// Pixels of a picture the director captures from the next frame.
engine::Image capture(harness::Harness& h, const fs::path& file) {
    bool done = false, ok = false;
    engine::Director::instance().captureScreen(
        [&](bool success, const std::string&) {
            done = true;
            ok = success;
        },
        file.string());
    h.advance(1.0 / 60);
    EXPECT_TRUE(done && ok) << file;
    auto image = readImage(file);
    return image ? *image : engine::Image{};
}

TEST_F(FocusRules, ACapturedPictureNeverShowsTheRing) {
    harness::Harness h(harness::smallScreen());
    h.advance(3.0);
    open(h, Reminders);  // a screen that stands still
    const fs::path dir = h.dataDir();
    auto bare = capture(h, dir / "bare.png");
    ASSERT_FALSE(bare.empty());
    ASSERT_EQ(capture(h, dir / "again.png").rgba, bare.rgba) << "the screen moved between frames";
    h.pressKey(engine::kKeyDown);
    ASSERT_TRUE(keyboardFocus().ringShown(h.scene()));
    EXPECT_EQ(capture(h, dir / "focused.png").rgba, bare.rgba) << "the ring is in the captured picture";
    // The window still shows it.
    ASSERT_TRUE(h.renderPng((dir / "window.png").string()));
    auto window = readImage(dir / "window.png");
    ASSERT_TRUE(window.has_value());
    EXPECT_NE(window->rgba, bare.rgba) << "the ring is gone from the window too";
}

TEST_F(FocusRules, BackKeysPressTheReminderScreensBackButtonOnTheDesktop) {
    for (int key : {engine::kKeyBack, engine::kKeyBackspace}) {
        SCOPED_TRACE(key);
        harness::Harness h(harness::smallScreen());
        harness::freshInstall();
        h.advance(3.0);
        keyboardFocus().setBackKeysPressBackButton(true);
        open(h, Reminders);
        h.java().clear();
        h.pressKey(key);
        h.advance(1.5);
        NotificationOption::waitForCommitWorkers();
        h.advance(0.1);
        // The back button's own path: the choice committed, then the menu.
        EXPECT_NE(h.find<MainMenu>(), nullptr);
        EXPECT_EQ(h.find<NotificationOption>(), nullptr);
        EXPECT_TRUE(SaveData::loadBool(kKeyNotificationSet));
        EXPECT_GT(h.java().count("showLocalNotification"), 0u);
        keyboardFocus().setBackKeysPressBackButton(false);
    }
}

}  // namespace
