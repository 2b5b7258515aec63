// The game in a desktop window: at the 9:16 canvas a 600 x 600 window gets,
// and at the smallest window, every button of every screen lies inside the
// canvas and is big enough to click; another window in front stops the
// Position clock as minimising does.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine_backend/backend.h"
#include "harness.h"
#include "screens.h"

using namespace screens_test;

namespace {

TEST(WindowLayout, EveryButtonOfEveryScreenFitsTheCanvas) {
    // 338 x 600: the 9:16 part of a 600 x 600 window; 180 x 320: the smallest window.
    for (auto [w, h] : {std::pair{338, 600}, std::pair{180, 320}}) {
        harness::HarnessOptions options;
        options.width = w;
        options.height = h;
        harness::Harness game(options);
        harness::freshInstall();
        game.advance(3.0);
        // Every registered mode's screen, and the others.
        std::vector<std::pair<std::string, std::function<void()>>> screens = {
            {"menu", [&] { open(game, Menu); }}, {"reminders", [&] { open(game, Reminders); }}};
        for (const GameMode& mode : gameModes()) screens.push_back({mode.id, [&game, m = &mode] { show(game, m->createScene()); }});
        screens.push_back({"result", [&] { open(game, Result); }});
        for (const auto& [s, openIt] : screens) {
            openIt();
            int seen = 0;
            for (auto* item : game.findAllOf<engine::MenuItemSprite>()) {
                if (!harness::Harness::isShown(item)) continue;
                ++seen;
                const engine::Rect r = item->worldRect();
                SCOPED_TRACE(testing::Message() << w << "x" << h << " screen " << s << " "
                                                << (item->normalImage() ? item->normalImage()->textureFile() : "?"));
                EXPECT_GE(r.minX(), -0.5f);
                EXPECT_LE(r.maxX(), w + 0.5f);
                EXPECT_GE(r.minY(), -0.5f);
                EXPECT_LE(r.maxY(), h + 0.5f);
                // Clickable with a mouse even in the smallest window.
                EXPECT_GE(std::min(r.size.width, r.size.height), 24.0f * w / 180 - 0.5f);
            }
            EXPECT_GT(seen, 0) << "screen " << s;
        }
    }
}

TEST(WindowHabits, FocusLossStopsThePositionClock) {
    harness::Harness h(harness::smallScreen());
    ASSERT_TRUE(engine::backend::initVideo(true));
    // The window the program opens, wired to the game the way it wires it.
    engine::backend::WindowConfig config;
    config.width = 360;
    config.height = 640;
    config.vsync = false;
    config.drawing = engine::backend::WindowConfig::Drawing::Memory;  // the same window on any machine, with or without a GPU
    config.onBackground = [] { brindlecapApp()->applicationDidEnterBackground(); };
    config.onForeground = [] { brindlecapApp()->applicationWillEnterForeground(); };
    auto& director = engine::Director::instance();
    director.setView(engine::backend::makeWindowView(config));
    ASSERT_NE(director.getView(), nullptr);
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
    ASSERT_NE(window, nullptr);
    auto focus = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
        ASSERT_TRUE(director.getView()->pollEvents());
    };

    director.replaceScene(PlayPosition::createScene());
    h.advance(1.0);
    auto* game = h.find<PlayPosition>();
    ASSERT_NE(game, nullptr);
    const double before = game->getElapsedTime();
    ASSERT_GT(before, 0.5) << "the clock had not started";
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    h.advance(6.0);
    EXPECT_NEAR(game->getElapsedTime(), before, 1e-4) << "the clock ran behind another window";
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    h.advance(1.0);
    EXPECT_NEAR(game->getElapsedTime(), before + 1.0, 1e-4);
}

}  // namespace
