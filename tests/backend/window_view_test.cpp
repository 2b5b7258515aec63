// The desktop window on SDL's offscreen video driver: device events become
// engine touches, keys and lifecycle calls, taps map through the letterbox,
// and a capture reads the canvas without the bars.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"

namespace {

using engine::Vec2;

// Drives a desktop window with synthetic SDL events and checks what the engine makes of them. The
// fixture makes a window view, hands it to the Director singleton and runs a scene with a touch
// probe and a key handler in it. A test then queues SDL events, calls poll() to have the view
// translate them, and reads the probe's log, the key list or the pause counters. The SDL queue and
// the Director are shared by the whole process, so set-up resets the one and flushes the other.
// The drawing tests step the Director instead and read pixels back, from the canvas or from the
// window's surface. The 180 x 320 size is exactly 9:16, so at this size the canvas fills the
// window without bars.
constexpr int kW = 180, kH = 320;

// Claims every touch and remembers where it was, in world points.
class TouchProbe : public engine::Node {
public:
    static TouchProbe* create() { return engine::createAutoreleased<TouchProbe>(); }
    bool wantsTouches() const override { return true; }
    // Returning true claims the touch, so that its moves and its end are delivered here too.
    bool onTouchBegan(const Vec2& p) override {
        log.push_back({'b', p});
        return true;
    }
    void onTouchMoved(const Vec2& p) override { log.push_back({'m', p}); }
    void onTouchEnded(const Vec2& p) override { log.push_back({'e', p}); }
    // One entry per callback, in order of arrival: 'b' began, 'm' moved, 'e' ended.
    std::vector<std::pair<char, Vec2>> log;
};

class WindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::backend::initVideo(true));
        engine::backend::WindowConfig config;
        config.width = kW;
        config.height = kH;
        config.vsync = false;
        // The virtual call is made here and not in a constructor, so a derived fixture's choice of
        // drawing takes effect.
        config.drawing = drawing();
        // Both callbacks capture the fixture, so the view must not call them once the fixture is
        // gone.
        config.onBackground = [this] { ++backgrounds; };
        config.onForeground = [this] { ++foregrounds; };
        auto& director = engine::Director::instance();
        director.reset();
        director.setView(engine::backend::makeWindowView(config));
        ASSERT_NE(director.getView(), nullptr);
        window = newestWindow();
        ASSERT_NE(window, nullptr);
        // Making a window queues events of its own; dropping them leaves a test only the events it
        // pushes, which the exact counts below rely on.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        scene = engine::Scene::create();
        probe = TouchProbe::create();
        scene->addChild(probe);
        scene->setKeyReleasedHandler([this](int code) { keys.push_back(code); });
        director.runWithScene(scene);
    }
    void TearDown() override { engine::Director::instance().reset(); }
    // The derived fixtures override this to run the same set-up and checks on another way of
    // drawing.
    virtual engine::backend::WindowConfig::Drawing drawing() const {
        return engine::backend::WindowConfig::Drawing::Memory;
    }
    void checkTapsMapThroughTheLetterbox();

    // SDL numbers windows upwards, so the last id that resolves is the window made most recently,
    // even if an older one is still open. Ids from 1000 up are not looked at.
    static SDL_Window* newestWindow() {
        SDL_Window* found = nullptr;
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
        return found;
    }
    bool poll() { return engine::Director::instance().getView()->pollEvents(); }
    // Queues only the message: the SDL window is not really minimised, moved or unfocused by it.
    // The data fields stay 0, so a size or move event pushed here carries no actual size or
    // position.
    void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }
    // Coordinates are window pixels with y down. The button argument is ignored for motion, and
    // motion claims the left button is held even when no press came before, so a view that trusted
    // that state alone would fail the tests on moving without a press.
    void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void pushKeyUp(SDL_Keycode key, Uint16 mod = KMOD_NONE) { pushKey(SDL_KEYUP, key, mod); }
    void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
    // The bit is also part of SDL_WINDOW_FULLSCREEN_DESKTOP, so both kinds of full screen count.
    bool fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

    SDL_Window* window = nullptr;
    engine::Scene* scene = nullptr;
    TouchProbe* probe = nullptr;
    std::vector<int> keys;
    int backgrounds = 0, foregrounds = 0;
};

TEST_F(WindowViewTest, CanvasHasTheAskedSize) {
    EXPECT_EQ(engine::Director::instance().getWinSize(), engine::Size(kW, kH));
    // An empty queue is no reason to stop: poll() returns false only when the loop should end.
    EXPECT_TRUE(poll());
}

TEST_F(WindowViewTest, LeftButtonIsTheTouchWithYUp) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushMouse(SDL_MOUSEMOTION, 15, 30);
    pushMouse(SDL_MOUSEBUTTONUP, 20, 300);
    pushMouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT);  // other buttons are not touches
    pushMouse(SDL_MOUSEMOTION, 60, 60);                        // nor is moving without a press
    EXPECT_TRUE(poll());
    ASSERT_EQ(probe->log.size(), 3u);
    // SDL counts y from the top and the engine from the bottom: 20 down becomes 320 - 20 = 300 up,
    // and the release at 300 down becomes 20 up.
    EXPECT_EQ(probe->log[0], std::make_pair('b', Vec2(10, kH - 20)));
    EXPECT_EQ(probe->log[1], std::make_pair('m', Vec2(15, kH - 30)));
    EXPECT_EQ(probe->log[2], std::make_pair('e', Vec2(20, kH - 300)));
}

// Frames drawn by SDL's renderer on the window, which maps the mouse itself.
class RendererWindowViewTest : public WindowViewTest {
protected:
    engine::backend::WindowConfig::Drawing drawing() const override {
        return engine::backend::WindowConfig::Drawing::Renderer;
    }
};

TEST_F(WindowViewTest, TapsMapThroughTheLetterbox) { checkTapsMapThroughTheLetterbox(); }
TEST_F(RendererWindowViewTest, TapsMapThroughTheLetterbox) { checkTapsMapThroughTheLetterbox(); }

// Takes a point on the canvas, 45 across and 80 down, to its place in windows of three shapes and
// expects the same canvas point back. In the wide case the window is 540 x 640 and the scale
// min(3, 2) = 2, so the canvas is 360 wide with bars of 90. The tap at x = 90 + 90 = 180 maps to
// (180 - 90) / 2 = 45, and y = 160 to 80 down, which is 240 up.
void WindowViewTest::checkTapsMapThroughTheLetterbox() {
    struct Case {
        const char* what;
        int windowW, windowH;
        int x, y;       // in the window
        Vec2 expected;  // on the canvas, y up
    } cases[] = {
        {"twice the size", 2 * kW, 2 * kH, 2 * 45, 2 * 80, {45, kH - 80}},
        {"wider: bars left and right", 3 * kW, 2 * kH, kW / 2 + 2 * 45, 2 * 80, {45, kH - 80}},
        {"taller: bars above and below", kW, 2 * kH, 45, kH / 2 + 80, {45, kH - 80}},
    };
    for (const auto& c : cases) {
        SDL_SetWindowSize(window, c.windowW, c.windowH);
        // Lets the view take in the resize before the tap is pushed, so the tap is not mapped with
        // the old size.
        poll();
        probe->log.clear();
        pushMouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        pushMouse(SDL_MOUSEBUTTONUP, c.x, c.y);
        poll();
        ASSERT_EQ(probe->log.size(), 2u) << c.what;
        // One unit of tolerance leaves room for rounding when the position is scaled.
        EXPECT_NEAR(probe->log[0].second.x, c.expected.x, 1) << c.what;
        EXPECT_NEAR(probe->log[0].second.y, c.expected.y, 1) << c.what;
    }
}

// Presses and drags that start or end outside the window (or the canvas):
// only a press of the left button inside starts a touch, and the touch
// ends where the button comes up, however far outside that is.
TEST_F(WindowViewTest, OnlyAPressInsideStartsATouch) {
    struct Event {
        Uint32 type;
        int x, y;
        Uint8 button = SDL_BUTTON_LEFT;
    };
    const Uint32 Down = SDL_MOUSEBUTTONDOWN, Up = SDL_MOUSEBUTTONUP, Move = SDL_MOUSEMOTION;
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::string touches;  // b(egan), m(oved), e(nded)
        // Set where the release lies off the canvas, so its position is checked as well as the
        // order of touches.
        bool endsOutside = false;
    } cases[] = {
        {"pressed outside, released inside", {{Up, 40, 40}}, ""},
        {"dragged in from outside and released", {{Move, 2, 2}, {Move, 40, 40}, {Up, 40, 40}}, ""},
        {"pressed inside, dragged out, released outside",
         {{Down, 40, 40}, {Move, -30, kH + 50}, {Up, -30, kH + 50}}, "bme", true},
        {"pressed inside, released beyond the right edge", {{Down, 40, 40}, {Up, kW + 200, 40}}, "be", true},
        {"out and back in: one touch", {{Down, 40, 40}, {Move, kW + 10, 40}, {Move, 50, 40}, {Up, 50, 40}}, "bmme"},
        {"after a release outside, moving back in is no drag",
         {{Down, 40, 40}, {Up, -5, 40}, {Move, 40, 40}, {Up, 40, 40}}, "be", true},
        {"the right button let go while the left is held",
         {{Down, 40, 40}, {Up, 40, 40, SDL_BUTTON_RIGHT}, {Move, 60, 60}, {Up, 60, 60}}, "bme"},
        {"the right button pressed, the left let go", {{Down, 40, 40, SDL_BUTTON_RIGHT}, {Up, 40, 40}}, ""},
    };
    // All cases share one window, so each list finishes with the left button up; a case that left
    // it held would carry a touch over into the next.
    for (const auto& c : cases) {
        probe->log.clear();
        for (const Event& e : c.events) pushMouse(e.type, e.x, e.y, e.button);
        EXPECT_TRUE(poll());
        std::string kinds;
        for (const auto& [kind, at] : probe->log) kinds += kind;
        EXPECT_EQ(kinds, c.touches) << c.what;
        if (c.endsOutside && !probe->log.empty()) {
            const Vec2 end = probe->log.back().second;
            // The canvas edges count as inside. A release at (-30, 370) in the window is (-30, 320
            // - 370) = (-30, -50) in engine terms; a position clamped to the canvas would fail
            // here.
            EXPECT_FALSE(end.x >= 0 && end.x <= kW && end.y >= 0 && end.y <= kH)
                << c.what << ": ended at " << end.x << "," << end.y << ", on the canvas";
        }
    }
}

// A copied text is on the clipboard while the game runs, and the copy says
// it worked (the share's notice tells the player where the message is).
TEST_F(WindowViewTest, ACopiedTextIsOnTheClipboard) {
    ASSERT_TRUE(engine::setClipboardText("Brindlecap: 42"));
    // SDL hands over a copy that the caller must release with SDL_free. On failure it gives an
    // empty string and not null, so the comparison fails cleanly.
    char* held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "Brindlecap: 42");
    SDL_free(held);
}

// Some keys act on the press and others on the release, so each key gets both and must yield
// exactly one code. Everything is queued before a single poll, which checks the order as well.
TEST_F(WindowViewTest, KeysBecomeEngineCodes) {
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_ESCAPE, engine::kKeyBack},     {SDLK_AC_BACK, engine::kKeyBack}, {SDLK_BACKSPACE, engine::kKeyBackspace},
        {SDLK_LEFT, engine::kKeyLeft},       {SDLK_RIGHT, engine::kKeyRight},  {SDLK_UP, engine::kKeyUp},
        {SDLK_DOWN, engine::kKeyDown},       {SDLK_RETURN, engine::kKeyEnter}, {SDLK_KP_ENTER, engine::kKeyEnter},
        {SDLK_SPACE, engine::kKeySpace},     {SDLK_a, engine::kKeyOther},
    };
    std::vector<int> expected;
    for (const auto& [sdl, code] : cases) {
        pushKey(SDL_KEYDOWN, sdl);
        pushKeyUp(sdl);
        expected.push_back(code);
    }
    poll();
    EXPECT_EQ(keys, expected);
}

// A held key as the keyboard sends it: the press, its repeats, the release.
// What reaches the game after each of the three, and that a held or repeated
// key is never taken for more taps than it is.
TEST_F(WindowViewTest, HeldKeysActOnThePressAndArrowsRepeat) {
    using engine::kKeyBack;
    struct Case {
        const char* what;
        SDL_Keycode key;
        int repeats;
        // These lists are cumulative, since keys is cleared only between cases. Right with 3
        // repeats gives 1 code after the press, 1 + 3 = 4 after the repeats, and still 4 after the
        // release.
        std::vector<int> afterPress, afterRepeats, afterRelease;
    } cases[] = {
        {"Right held: one step on the press, one a repeat", SDLK_RIGHT, 3, {engine::kKeyRight},
         std::vector<int>(4, engine::kKeyRight), std::vector<int>(4, engine::kKeyRight)},
        {"Down tapped", SDLK_DOWN, 0, {engine::kKeyDown}, {engine::kKeyDown}, {engine::kKeyDown}},
        {"Enter held: one tap, on the press", SDLK_RETURN, 5, {engine::kKeyEnter}, {engine::kKeyEnter},
         {engine::kKeyEnter}},
        {"keypad Enter held", SDLK_KP_ENTER, 2, {engine::kKeyEnter}, {engine::kKeyEnter}, {engine::kKeyEnter}},
        {"Space held", SDLK_SPACE, 4, {engine::kKeySpace}, {engine::kKeySpace}, {engine::kKeySpace}},
        {"Escape held: back on the release, once", SDLK_ESCAPE, 3, {}, {}, {kKeyBack}},
        {"Backspace held", SDLK_BACKSPACE, 2, {}, {}, {engine::kKeyBackspace}},
    };
    for (const auto& c : cases) {
        keys.clear();
        pushKey(SDL_KEYDOWN, c.key);
        // Polling after each stage shows which of the three produced a code; a single poll at the
        // end could not tell a press from a release.
        poll();
        EXPECT_EQ(keys, c.afterPress) << c.what;
        for (int i = 0; i < c.repeats; ++i) pushKey(SDL_KEYDOWN, c.key, KMOD_NONE, true);
        poll();
        EXPECT_EQ(keys, c.afterRepeats) << c.what;
        pushKeyUp(c.key);
        poll();
        EXPECT_EQ(keys, c.afterRelease) << c.what;
    }
    // A release whose press went to another window is no tap.
    keys.clear();
    // The loop has released every key it pressed, so neither of these two releases has a press to
    // match.
    pushKeyUp(SDLK_RETURN);
    pushKeyUp(SDLK_RIGHT);
    poll();
    EXPECT_EQ(keys, std::vector<int>{});
}

// The callbacks follow a change of state and not the number of events, so a repeated event must
// leave the counters as they are.
TEST_F(WindowViewTest, MinimiseAndRestoreAreBackgroundAndForeground) {
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // once is enough
    EXPECT_TRUE(poll());
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(foregrounds, 0);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(poll());
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(foregrounds, 1);
}

// Being minimised and being out of focus are two separate conditions: the first to hold sends the
// game to the background, and it returns only when neither does. For Lost, Min, Res: Lost counts
// one background, Min adds none, and Res clears the minimised state while the focus is still away,
// so there is no foreground.
TEST_F(WindowViewTest, FocusLossPausesLikeMinimising) {
    const Uint8 Min = SDL_WINDOWEVENT_MINIMIZED, Res = SDL_WINDOWEVENT_RESTORED, Lost = SDL_WINDOWEVENT_FOCUS_LOST,
                Got = SDL_WINDOWEVENT_FOCUS_GAINED;
    struct Case {
        const char* what;
        std::vector<Uint8> events;
        int backgrounds, foregrounds;
    } cases[] = {
        {"another window in front, then back", {Lost, Got}, 1, 1},
        {"focus lost twice", {Lost, Lost}, 1, 0},
        {"minimised loses the focus too", {Min, Lost, Res, Got}, 1, 1},
        {"restored but still behind another window", {Lost, Min, Res}, 1, 0},
        {"focused again but still minimised", {Min, Lost, Got}, 1, 0},
        {"focus back before the restore", {Min, Lost, Got, Res}, 1, 1},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once and will run TearDown once more after the loop,
        // so both must bear being repeated.
        SetUp();  // a fresh window, neither minimised nor behind another
        // SetUp does not touch the counters, so they would otherwise add up over the cases.
        backgrounds = foregrounds = 0;
        for (Uint8 e : c.events) pushWindowEvent(e);
        EXPECT_TRUE(poll());
        EXPECT_EQ(backgrounds, c.backgrounds) << c.what;
        EXPECT_EQ(foregrounds, c.foregrounds) << c.what;
        TearDown();
    }
}

TEST_F(WindowViewTest, F11AndAltEnterToggleFullScreenBothWays) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
    } cases[] = {
        {"F11", SDLK_F11, KMOD_NONE},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT},
        {"right Alt + keypad Enter", SDLK_KP_ENTER, KMOD_RALT},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(fullscreen()) << c.what;
        // Each case goes into full screen and out again, which also leaves the window as the next
        // case's first assertion needs it.
        for (bool expected : {true, false}) {
            pushKey(SDL_KEYDOWN, c.key, c.mod);
            pushKey(SDL_KEYDOWN, c.key, c.mod, true);  // held down: one toggle
            pushKeyUp(c.key, c.mod);
            EXPECT_TRUE(poll());
            EXPECT_EQ(fullscreen(), expected) << c.what;
        }
    }
    // The toggle keys never reach the game; a plain Enter still does.
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKeyUp(SDLK_RETURN);
    poll();
    EXPECT_FALSE(fullscreen());
    // The list was not cleared during this test, so a single Enter here also proves that none of
    // the toggles above sent a code.
    EXPECT_EQ(keys, std::vector<int>{engine::kKeyEnter});
}

// The canvas is the largest 9:16 area that fits, with the derived side rounded to a whole pixel.
// For 600 x 600 the width is 600 * 9 / 16 = 337.5, giving 338; for 300 x 1000 the height is 300 *
// 16 / 9 = 533.3, giving 533. A request below the minimum is raised to it first.
TEST_F(WindowViewTest, TheCanvasIsNineBySixteenWhateverTheWindow) {
    struct Case {
        const char* what;
        int w, h;          // asked for
        int windowW, windowH;
        int canvasW, canvasH;
    } cases[] = {
        {"9:16", 540, 960, 540, 960, 540, 960},
        {"square", 600, 600, 600, 600, 338, 600},
        {"wide", 1280, 720, 1280, 720, 405, 720},
        {"tall and thin", 300, 1000, 300, 1000, 300, 533},
        {"a little taller than 9:16", 600, 1100, 600, 1100, 600, 1067},
        {"a little wider than 9:16", 620, 1100, 620, 1100, 619, 1100},
        {"below the minimum", 90, 160, engine::backend::kMinWindowWidth, engine::backend::kMinWindowHeight,
         engine::backend::kMinWindowWidth, engine::backend::kMinWindowHeight},
    };
    auto& director = engine::Director::instance();
    for (const auto& c : cases) {
        // This gives up the view made in SetUp, so the rest of the test uses its own window and
        // not the fixture's window, scene or probe.
        director.reset();
        engine::backend::WindowConfig config;
        config.width = c.w;
        config.height = c.h;
        config.vsync = false;
        director.setView(engine::backend::makeWindowView(config));
        ASSERT_NE(director.getView(), nullptr) << c.what;
        SDL_Window* w = newestWindow();
        int ww = 0, wh = 0, minW = 0, minH = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GetWindowMinimumSize(w, &minW, &minH);
        EXPECT_EQ(ww, c.windowW) << c.what;
        EXPECT_EQ(wh, c.windowH) << c.what;
        EXPECT_EQ(director.getWinSize(), engine::Size(float(c.canvasW), float(c.canvasH))) << c.what;
        EXPECT_EQ(minW, engine::backend::kMinWindowWidth) << c.what;
        EXPECT_EQ(minH, engine::backend::kMinWindowHeight) << c.what;
        // Shrinking stops at the minimum.
        SDL_SetWindowSize(w, 40, 40);
        // SDL raises a requested size to the window's minimum, so the size is read back and not
        // assumed to be 40 x 40.
        SDL_GetWindowSize(w, &ww, &wh);
        EXPECT_GE(ww, engine::backend::kMinWindowWidth) << c.what;
        EXPECT_GE(wh, engine::backend::kMinWindowHeight) << c.what;
    }
}

// A posted task (HTTP completions come from another thread) wakes a loop
// asleep in the window's wait, also after the view was replaced (the old
// view goes last).
TEST_F(WindowViewTest, PostedTasksWakeTheWaitingLoop) {
    auto& director = engine::Director::instance();
    for (bool replaced : {false, true}) {
        if (replaced) {
            engine::backend::WindowConfig config;
            config.width = kW;
            config.height = kH;
            config.drawing = drawing();
            // There is no reset before this, so the new view is complete before the old one is let
            // go. If the old view's end also removed the wake-up, the count below would be 0 on
            // this pass.
            director.setView(engine::backend::makeWindowView(config));
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        director.postToMainThread([] {});
        // With a null buffer SDL only counts the matching events and leaves them queued. Exactly
        // one is expected for the one task posted, which is why the queue is flushed just before.
        EXPECT_EQ(SDL_PeepEvents(nullptr, 10, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1)
            << (replaced ? "after the view was replaced" : "first view");
        director.step(1.0 / 60);
    }
}

// Only X11 drops the clipboard with its owner; elsewhere a copied text is
// the desktop's to keep, whatever DISPLAY says.
TEST_F(WindowViewTest, OnlyX11LosesTheClipboardWithTheGame) {
    const char* was = std::getenv("DISPLAY");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell an unset variable from an empty one, so the environment is put
    // back exactly for later tests.
    const std::string saved = was ? was : "";
    setenv("DISPLAY", "/nowhere/brindlecap:0", 1);
    EXPECT_TRUE(engine::backend::clipboardOutlivesGame());
    if (was) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
}

TEST_F(WindowViewTest, QuitAndCloseEndTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(poll());
    // The request to end is reported once, by the poll that met it, and does not stick.
    EXPECT_TRUE(poll());
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(poll());
}

// Fills the canvas red, draws a frame and reads it back.
engine::Image drawRedFrame(engine::Scene* scene) {
    auto* red = engine::Sprite::create();
    red->setTextureRect(engine::Rect(0, 0, kW, kH));
    red->setColor({255, 0, 0});
    red->setPosition(kW / 2.0f, kH / 2.0f);
    scene->addChild(red);
    auto& director = engine::Director::instance();
    director.step(1.0 / 60);
    engine::Image img;
    EXPECT_TRUE(director.getView()->renderer().readPixels(img));
    director.getView()->present();
    return img;
}

// Counts pixels that are not red, with a tolerance of 5 per channel; alpha is ignored. An image
// without pixels also gives 0, so callers check the width and height too.
long notRed(const engine::Image& img) {
    long n = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i] < 250 || img.rgba[i + 1] > 5 || img.rgba[i + 2] > 5) ++n;
    return n;
}

void expectAllRedCanvas(engine::Scene* scene) {
    engine::Image img = drawRedFrame(scene);
    EXPECT_EQ(img.width, kW);
    EXPECT_EQ(img.height, kH);
    EXPECT_EQ(notRed(img), 0);
}

TEST_F(WindowViewTest, CaptureReadsTheFrameBeforeItIsShown) { expectAllRedCanvas(scene); }
TEST_F(RendererWindowViewTest, CaptureReadsTheFrameBeforeItIsShown) { expectAllRedCanvas(scene); }

// Asking for SDL's software renderer gets the in-memory canvas: a window
// of another shape shows it scaled inside bars, and a capture is the canvas
// alone.
class SoftwareWindowViewTest : public WindowViewTest {
protected:
    engine::backend::WindowConfig::Drawing drawing() const override {
        return engine::backend::WindowConfig::Drawing::Automatic;
    }
    void SetUp() override {
        // SDL reads this hint when a renderer is created, so it has to be set before the base
        // class makes the window.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        WindowViewTest::SetUp();
    }
    void TearDown() override {
        WindowViewTest::TearDown();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    }
};

TEST_F(SoftwareWindowViewTest, CaptureLeavesOutTheLetterboxBars) {
    SDL_SetWindowSize(window, 3 * kW, 2 * kH);  // canvas shown at twice its size, bars at the sides
    poll();
    // The window is now 540 x 640 with bars of 90 at each side, yet the capture must still be 180
    // x 320 and red throughout.
    engine::Image img = drawRedFrame(scene);
    EXPECT_EQ(img.width, kW);
    EXPECT_EQ(img.height, kH);
    EXPECT_EQ(notRed(img), 0);
}

}  // namespace

// What the window shows now, read from its surface: the share of pixels
// that are red inside the canvas's place, and that are black outside it.
struct Shown {
    // The starting values suit a window without bars: no red has been seen, and no bar can be
    // wrong.
    double red = 0, blackBars = 1;
};
// Works out for itself where the canvas should be, centred at the largest scale that fits, then
// sorts the pixels by place. In a 540 x 320 window the scale is min(3, 1) = 1, so the canvas is
// 180 wide and starts at x = 180.
Shown shownOnWindow(SDL_Window* window) {
    Shown s;
    // The surface belongs to the window and a resize invalidates it, so it is fetched on each call
    // and never freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // Zero for both shares makes a surface that cannot be read fail the checks.
    if (!surface || SDL_LockSurface(surface) != 0) return {0, 0};
    const double scale = std::min(double(surface->w) / kW, double(surface->h) / kH);
    const int cw = int(kW * scale), ch = int(kH * scale), x0 = (surface->w - cw) / 2, y0 = (surface->h - ch) / 2;
    long inside = 0, red = 0, outside = 0, black = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            Uint32 px = 0;
            // Assumes 4 bytes a pixel. Rows are stepped by pitch, which may be larger than the
            // width times 4.
            std::memcpy(&px, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
            Uint8 r, g, b;
            SDL_GetRGB(px, surface->format, &r, &g, &b);
            // Pixels next to the canvas edge count neither as inside nor as outside, since
            // rounding may shift the edge by one. With a canvas of 180 starting at 180, columns
            // 181 to 358 are inside, those up to 178 or from 361 are bars, and 179, 180, 359 and
            // 360 are skipped.
            if (x >= x0 + 1 && x < x0 + cw - 1 && y >= y0 + 1 && y < y0 + ch - 1) {
                ++inside;
                red += r > 250 && g < 5 && b < 5;
            } else if (x < x0 - 1 || x > x0 + cw || y < y0 - 1 || y > y0 + ch) {
                ++outside;
                black += r == 0 && g == 0 && b == 0;
            }
        }
    SDL_UnlockSurface(surface);
    // With nothing inside, the share is 0 and the test fails; with no bars at all, their share is
    // 1 and it passes.
    s.red = inside ? double(red) / inside : 0;
    s.blackBars = outside ? double(black) / outside : 1;
    return s;
}

// Another window drew over ours (the window system keeps no copy).
void scribble(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // White is neither the canvas's red nor the bars' black, so any part not repainted lowers one
    // of the two shares.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
}

TEST_F(WindowViewTest, APausedWindowShowsItsLastPictureWheneverTheWindowSystemAsks) {
    struct Case {
        const char* what;
        Uint8 event;
        // Zero means the size stays as it is. The cases share a window, so a new size lasts until
        // the next case that sets one.
        int resizeTo[2];
    } cases[] = {
        {"uncovered", SDL_WINDOWEVENT_EXPOSED, {0, 0}},
        {"mapped again", SDL_WINDOWEVENT_SHOWN, {0, 0}},
        {"moved", SDL_WINDOWEVENT_MOVED, {0, 0}},
        {"restored", SDL_WINDOWEVENT_RESTORED, {0, 0}},
        {"made wider", SDL_WINDOWEVENT_SIZE_CHANGED, {3 * kW, kH}},
        {"made taller: bars above and below", SDL_WINDOWEVENT_SIZE_CHANGED, {kW, 2 * kH}},
        {"made taller and larger", SDL_WINDOWEVENT_SIZE_CHANGED, {2 * kW, 3 * kH}},
        {"made 1 x 1", SDL_WINDOWEVENT_SIZE_CHANGED, {1, 1}},
    };
    // The frame has to be drawn before the pause, as it is the picture every case expects to see
    // again.
    drawRedFrame(scene);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    poll();
    ASSERT_EQ(backgrounds, 1);
    auto& director = engine::Director::instance();
    const uint64_t drawn = director.framesDrawn();
    const double elapsed = director.elapsedTime();
    for (const auto& c : cases) {
        if (c.resizeTo[0] > 0) SDL_SetWindowSize(window, c.resizeTo[0], c.resizeTo[1]);
        // A resize makes SDL queue events that may themselves cause a repaint. They are used up
        // before the scribble, so only the event pushed after it can bring the picture back.
        poll();
        scribble(window);
        pushWindowEvent(c.event);
        poll();
        Shown s = shownOnWindow(window);
        EXPECT_EQ(s.red, 1.0) << c.what;
        EXPECT_EQ(s.blackBars, 1.0) << c.what;
    }
    EXPECT_EQ(director.framesDrawn(), drawn) << "a paused game drew a new frame";
    EXPECT_EQ(director.elapsedTime(), elapsed) << "game time moved while paused";
    // The restored case must not resume the game, because the focus is still lost.
    EXPECT_EQ(foregrounds, 0);
}

// Through SDL's renderer the picture comes back from the kept canvas: a
// paused game draws nothing new for it either.
TEST_F(RendererWindowViewTest, APausedWindowDrawsNothingNewWhenTheWindowSystemAsks) {
    drawRedFrame(scene);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    poll();
    auto& director = engine::Director::instance();
    const uint64_t drawn = director.framesDrawn();
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MOVED}) {
        pushWindowEvent(event);
        poll();
    }
    EXPECT_EQ(director.framesDrawn(), drawn);
}

namespace {

// A start that works keeps XRandR's screen list (the retry without it is for
// a start that failed); checked in a process of its own, before any video.
TEST(DisplayVideo, AStartThatWorksKeepsRandr) {
    // In this style the child process starts the test program afresh and runs just this test, so
    // no video set up by earlier tests is inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so its environment changes do not reach the other tests.
    // SDL_GetHint gives null while the hint is unset, so exit code 0 means that video started and
    // nothing had set the hint. _Exit ends the child without running exit handlers or static
    // destructors.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("DISPLAY", ":0", 1);
            const bool up = engine::backend::initDisplayVideo();
            const char* randr = SDL_GetHint(SDL_HINT_VIDEO_X11_XRANDR);
            std::_Exit(up && !randr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
