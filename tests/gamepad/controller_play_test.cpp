// The game with SDL's virtual controllers plugged into its real window:
// each input goes through SDL's queue, the window's event loop and the key
// path a keyboard takes. What the D-pad, the stick and the buttons do on
// the menu, a board and the result screen; a whole Order run, the
// reminder settings and the result screen played with a controller alone;
// controllers that come and go mid-screen; and input no player makes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../keyboard/screens.h"
#include "engine_backend/backend.h"
#include "engine_backend/controllers.h"
#include "scenes/PlayOrder.h"
#include "scenes/ProgressScreen.h"
#include "util/SaveData.h"

using namespace screens_test;

namespace {

// A plain joystick that SDL has no mapping for, made a controller by the
// player's own mapping line, with A and B on the other buttons.
constexpr Uint16 kMappedVendor = 0x1234, kMappedProduct = 0x5678;
const bool kMappingFromEnvironment = [] {
    // Read by SDL when its controller subsystem first starts.
    setenv("SDL_GAMECONTROLLERCONFIG",
           "ff000000341200007856000000007600,Mapped stick,a:b1,b:b0,start:b6,dpup:b11,dpdown:b12,"
           "dpleft:b13,dpright:b14,leftx:a0,lefty:a1,platform:Linux,",
           1);
    return true;
}();

// Ends, after 30 s, a wait that should have ended by itself, so a test of
// a wake-up fails rather than hangs; fired() says it had to.
class Watchdog {
public:
    Watchdog() : timer_(SDL_AddTimer(30000, &Watchdog::fire, this)) {}
    ~Watchdog() { SDL_RemoveTimer(timer_); }
    bool armed() const { return timer_ != 0; }
    bool fired() const { return fired_.load(); }

private:
    static Uint32 fire(Uint32, void* self) {
        static_cast<Watchdog*>(self)->fired_ = true;
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        return 0;
    }
    std::atomic<bool> fired_{false};
    SDL_TimerID timer_;
};

class ControllerPlay : public ::testing::Test {
protected:
    struct Pad {
        SDL_Joystick* joystick = nullptr;
        int a = SDL_CONTROLLER_BUTTON_A, b = SDL_CONTROLLER_BUTTON_B;
    };

    void SetUp() override {
        ASSERT_TRUE(kMappingFromEnvironment);
        // The offscreen window never has the keyboard focus, and SDL drops
        // the controllers' events of a window without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        h = std::make_unique<harness::Harness>(harness::smallScreen());
        harness::freshInstall();
        ASSERT_TRUE(engine::backend::initVideo(true));
        // Held by the test, so plugged pads outlive a window.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        engine::backend::setGameControllerClock([this] { return now; });
        openWindow();
        ASSERT_NE(view(), nullptr);
        keyboardFocus().setBackKeysPressBackButton(true);  // as the desktop program does
        run(3.0);
    }

    void TearDown() override {
        for (size_t i = 0; i < pads.size(); ++i) unplug(int(i));
        keyboardFocus().setBackKeysPressBackButton(false);
        keyboardFocus().clear();
        NotificationOption::waitForCommitWorkers();
        h.reset();
        engine::Director::instance().reset();
        EXPECT_EQ(engine::backend::openGameControllerCount(), 0) << "a controller stayed open with no window";
        engine::backend::setGameControllerClock({});
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    engine::View* view() { return engine::Director::instance().getView(); }
    // The window the program opens, replacing the harness's view.
    void openWindow() {
        engine::backend::WindowConfig config;
        config.width = 360;
        config.height = 640;
        config.vsync = false;
        engine::Director::instance().setView(engine::backend::makeWindowView(config));
    }
    engine::Node* focused() { return keyboardFocus().focused(h->scene()); }
    std::string focusedName() { return describe(*h, focused()); }

    // One frame of the program's loop: the step, then the window's events.
    void frame(double dt = 1.0 / 60) {
        now += dt;
        h->advance(dt);
        view()->pollEvents();
    }
    void run(double seconds, double dt = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
    }

    int plug(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER, Uint16 vendor = 0, Uint16 product = 0) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Brindlecap test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        Pad pad;
        pad.joystick = SDL_JoystickOpen(index);
        EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
        if (vendor == kMappedVendor) {
            pad.a = 1;
            pad.b = 0;
        }
        pads.push_back(pad);
        if (view()) frame();  // the window hears of it
        return int(pads.size()) - 1;
    }

    void unplug(int pad) {
        SDL_Joystick*& joystick = pads[size_t(pad)].joystick;
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        if (view()) frame();
    }

    void set(int pad, int button, bool down) {
        SDL_JoystickSetVirtualButton(pads[size_t(pad)].joystick, button, down ? 1 : 0);
    }
    void tilt(int pad, float x, float y) {
        SDL_JoystickSetVirtualAxis(pads[size_t(pad)].joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x * 32767));
        SDL_JoystickSetVirtualAxis(pads[size_t(pad)].joystick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y * 32767));
    }
    // Down for a frame, up, and a pause longer than the repeat's gap.
    void press(int pad, int button) {
        set(pad, button, true);
        frame();
        set(pad, button, false);
        run(0.15);
    }
    void flick(int pad, float x, float y) {
        tilt(pad, x, y);
        frame();
        tilt(pad, 0, 0);
        run(0.15);
    }

    // One input of a script: D-pad "U D L R", stick "sU sD sL sR", buttons "A B S".
    void input(int pad, const std::string& what) {
        const Pad& p = pads[size_t(pad)];
        if (what == "A") return press(pad, p.a);
        if (what == "B") return press(pad, p.b);
        if (what == "S") return press(pad, SDL_CONTROLLER_BUTTON_START);
        const bool stick = what[0] == 's';
        const char dir = what.back();
        if (stick) {
            flick(pad, dir == 'L' ? -1.0f : dir == 'R' ? 1.0f : 0.0f, dir == 'U' ? -1.0f : dir == 'D' ? 1.0f : 0.0f);
            return;
        }
        press(pad, dir == 'U' ? SDL_CONTROLLER_BUTTON_DPAD_UP : dir == 'D' ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                 : dir == 'L' ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    }
    void script(int pad, const std::string& inputs) {
        std::istringstream in(inputs);
        for (std::string what; in >> what;) input(pad, what);
    }

    // Brings the ring onto `target` looking only at where it is, with the
    // D-pad or the stick by turns, then presses A.
    void reach(int pad, engine::Node* target) {
        ASSERT_NE(target, nullptr);
        for (int step = 0; step < 40 && focused() != target; ++step) {
            engine::Node* at = focused();
            std::string dir = "D";
            if (at) {
                engine::Vec2 d = centerOf(target) - centerOf(at);
                dir = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? "R" : "L") : (d.y > 0 ? "U" : "D");
            }
            input(pad, (step % 2 ? "s" : "") + dir);
        }
        ASSERT_EQ(focused(), target) << "the controller could not reach the control";
        input(pad, "A");
    }

    std::unique_ptr<harness::Harness> h;
    double now = 1000;
    std::vector<Pad> pads;
};

engine::Node* orderCell(harness::Harness& h, PlayOrder* game, int cell) {
    const engine::Vec2 p = centerOf(game->getMoonSprite(cell));
    for (auto* item : h.findAllOf<engine::MenuItemSprite>())
        if (imageOf(item) == "btn_alpha.png" && item->worldRect().contains(p)) return item;
    return nullptr;
}

TEST_F(ControllerPlay, InputsMoveAndTapAsTheKeysDo) {
    // FirstGame: the first mode's game, exactly; SameGame: a new run of the
    // mode whose result was showing.
    enum After { Stays, FirstGame, SameGame, MenuScreen, Closed };
    struct Case {
        Screen screen;
        const char* inputs;
        const char* focused;  // null: the screen is gone
        After after;
    };
    const std::string first = firstGame();
    const Case cases[] = {
        {Menu, "D", first.c_str(), Stays},
        {Menu, "sD", first.c_str(), Stays},
        {Menu, "D A", nullptr, FirstGame},
        {Menu, "D S", nullptr, FirstGame},  // Start taps the focused control
        {Menu, "B", nullptr, Closed},       // the back key on the menu closes the game
        {Order, "sL", "cell r0c0", Stays},  // the first push lands on the board
        {Order, "D sD R", "cell r1c1", Stays},
        {Order, "R sR R sR", "cell r0c3", Stays},
        {Order, "D U", "btn_back.png", Stays},
        {Order, "B", nullptr, MenuScreen},
        {Result, "D", "btn_back.png", Stays},
        {Result, "sD sD sR", "bg_result_share.png", Stays},
        {Result, "D D R R", "btn_rate.png", Stays},
        {Result, "D D R R D L sL", "btn_play.png", Stays},
        {Result, "D D A", nullptr, SameGame},  // play again
    };
    const int pad = plug();
    ASSERT_EQ(engine::backend::openGameControllerCount(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", " << c.inputs);
        open(*h, c.screen);
        h->java().clear();
        engine::Scene* scene = h->scene();
        const GameScreen* before = h->find<GameScreen>();
        const std::string beforeMode = before ? before->mode().id : "";
        script(pad, c.inputs);
        run(1.0);
        if (c.focused) {
            EXPECT_EQ(focusedName(), c.focused);
        }
        EXPECT_EQ(h->scene() == scene, c.after == Stays || c.after == Closed);
        if (c.after == FirstGame) {
            EXPECT_NE(runningMode(*h, gameModes().front().id), nullptr);
        }
        if (c.after == SameGame) {
            EXPECT_NE(runningMode(*h, beforeMode), nullptr);
            EXPECT_NE(h->find<GameScreen>(), before);
        }
        if (c.after == MenuScreen) {
            EXPECT_NE(h->find<MainMenu>(), nullptr);
        }
        EXPECT_EQ(h->java().count("androidExitApp"), c.after == Closed ? 1u : 0u);
    }
}

TEST_F(ControllerPlay, TheProgressButtonOpensItsScreenAndBLeavesIt) {
    const int pad = plug();
    open(*h, Menu);
    reach(pad, h->button("btn_progress.png"));
    run(1.0);
    ASSERT_NE(h->find<ProgressScreen>(), nullptr);
    input(pad, "B");
    run(1.0);
    EXPECT_NE(h->find<MainMenu>(), nullptr);
}

TEST_F(ControllerPlay, TheFirstInputShowsTheRingAndAClickHidesIt) {
    const int pad = plug();
    engine::Scene* menu = h->scene();
    EXPECT_FALSE(keyboardFocus().ringShown(menu));
    input(pad, "sD");
    EXPECT_TRUE(keyboardFocus().ringShown(menu));
    // A click on the backdrop, through the window.
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // Window pixels from the top left; the window is the canvas's size.
        const engine::Vec2 backdrop = backdropPoint(*h);
        e.button.x = int(backdrop.x);
        e.button.y = int(engine::Director::instance().getVisibleSize().height - backdrop.y);
        SDL_PushEvent(&e);
    }
    frame();
    EXPECT_FALSE(keyboardFocus().ringShown(menu));
    // A, after the click, only shows the ring again: nothing unseen is pressed.
    input(pad, "A");
    run(0.5);
    EXPECT_EQ(h->scene(), menu);
    EXPECT_TRUE(keyboardFocus().ringShown(menu));
    EXPECT_EQ(focusedName(), firstGame());
}

TEST_F(ControllerPlay, AHeldStickRepeatsAndTheLoopWakesForIt) {
    const int pad = plug();
    open(*h, Reminders);
    auto* option = h->find<NotificationOption>();
    ASSERT_NE(option, nullptr);
    engine::Slider* slider = option->getTimeSlider();
    for (int i = 0; i < 40 && focused() != slider; ++i) input(pad, "D");
    ASSERT_EQ(focused(), slider);
    const float start = slider->getValue();
    // Right on the slider is one step, as the arrow key is.
    input(pad, "R");
    EXPECT_EQ(slider->getValue(), start + 1);
    input(pad, "sL");
    EXPECT_EQ(slider->getValue(), start);

    // Held: once at once, again after the delay, then every interval.
    tilt(pad, 1, 0);
    frame();
    EXPECT_EQ(slider->getValue(), start + 1);
    // The screen stands still, yet the window's wait ends by the repeat.
    {
        Watchdog watchdog;
        ASSERT_TRUE(watchdog.armed()) << SDL_GetError();
        now += 0.39;  // 10 ms of real time before the repeat is due
        view()->waitForEvents(-1);
        EXPECT_FALSE(watchdog.fired()) << "the window slept through the stick's repeat";
    }
    run(1.0);
    // Held 1.4 s: the push, the delay of 0.4 s, then every 0.1 s (here
    // on frames of 1/60 s, so a little less often).
    const float steps = slider->getValue() - start;
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 1 + 1 + (1.4 - 0.4) / 0.1);
    tilt(pad, 0, 0);
    const float letGo = slider->getValue();
    run(1.0);
    EXPECT_EQ(slider->getValue(), letGo);
}

TEST_F(ControllerPlay, AnUntouchedControllerLetsTheWindowSleepAndAPressWakesIt) {
    const int pad = plug();
    open(*h, Reminders);  // a screen that stands still
    run(0.5);
    // Plugged in and untouched, the wait lasts as long as it was asked to.
    const Uint64 before = SDL_GetTicks64();
    view()->waitForEvents(0.3);
    EXPECT_GE(SDL_GetTicks64() - before, 290u) << "an idle controller woke the window";
    EXPECT_EQ(focused(), nullptr);
    // A press during a long wait ends it, and reaches the game at once.
    {
        Watchdog watchdog;
        SDL_TimerID down = SDL_AddTimer(
            50,
            [](Uint32, void* joystick) -> Uint32 {
                SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick), SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
                return 0;
            },
            pads[size_t(pad)].joystick);
        view()->waitForEvents(60);
        EXPECT_FALSE(watchdog.fired()) << "the window slept through a press";
        SDL_RemoveTimer(down);
    }
    EXPECT_EQ(focusedName(), "btn_back.png");
    set(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    run(0.2);
    // The window's own events end the wait as before, and no wait is none.
    Watchdog watchdog;
    view()->waitForEvents(0);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    view()->waitForEvents(60);
    EXPECT_FALSE(watchdog.fired()) << "the window slept through an event";
}

TEST_F(ControllerPlay, ControllersComeAndGoMidScreen) {
    open(*h, Order);
    const int first = plug();
    input(first, "D");
    EXPECT_EQ(focusedName(), "cell r0c0");
    // A second one works beside the first.
    const int second = plug();
    EXPECT_EQ(engine::backend::openGameControllerCount(), 2);
    input(second, "R");
    input(first, "R");
    EXPECT_EQ(focusedName(), "cell r0c2");
    // Pulled out with the D-pad held: nothing goes on moving.
    set(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    frame();
    EXPECT_EQ(focusedName(), "cell r1c2");
    unplug(first);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 1);
    run(2.0);
    EXPECT_EQ(focusedName(), "cell r1c2");
    // Unplugged and plugged in again.
    unplug(second);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 0);
    const int again = plug();
    EXPECT_EQ(engine::backend::openGameControllerCount(), 1);
    input(again, "sL");
    EXPECT_EQ(focusedName(), "cell r1c1");
}

TEST_F(ControllerPlay, AWindowOpensTheControllersAlreadyThereAndClosesThemWithIt) {
    plug();
    engine::Director::instance().setView(nullptr);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 0) << "the window went, its controller stayed open";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    // Plugged in before the window opens: found, and announced by SDL as
    // well, but opened once.
    const int pad = plug();
    openWindow();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 2);
    run(0.2);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 2);
    input(pad, "D");
    EXPECT_EQ(focusedName(), firstGame());
}

TEST_F(ControllerPlay, TheEnvironmentsMappingMakesAPlainJoystickAController) {
    // No mapping: SDL does not see a controller, and the game ignores it.
    const int plain = plug(SDL_JOYSTICK_TYPE_UNKNOWN, 0x4321, 0x8765);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 0);
    press(plain, 1);
    press(plain, 11);
    EXPECT_EQ(focused(), nullptr);
    const int mapped = plug(SDL_JOYSTICK_TYPE_UNKNOWN, kMappedVendor, kMappedProduct);
    EXPECT_EQ(engine::backend::openGameControllerCount(), 1);
    script(mapped, "D A");  // A is its button 1
    run(1.0);
    EXPECT_NE(runningMode(*h, gameModes().front().id), nullptr);
}

TEST_F(ControllerPlay, AWholeOrderRunToItsResult) {
    const int pad = plug();
    reach(pad, namedControl(*h, "mode:order"));
    run(0.5);
    auto* game = dynamic_cast<PlayOrder*>(runningMode(*h, "order"));
    ASSERT_NE(game, nullptr) << "A on the focused Order button did not open the game";
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(h->advanceUntil([&] { return game->getGameState() == GameState::kAcceptingTaps; }, 20));
        for (int cell : game->getOrderList()) reach(pad, orderCell(*h, game, cell));
    }
    ASSERT_TRUE(h->advanceUntil(
        [&] { return game->getLevel() == 3 && game->getGameState() == GameState::kAcceptingTaps; }, 20));
    // A wrong cell ends the run.
    const int first = game->getOrderList().front();
    reach(pad, orderCell(*h, game, first == 0 ? 15 : 0));
    ASSERT_TRUE(ordertest::waitForResultButtons(*h));
    EXPECT_TRUE(game->isResultShown());
    EXPECT_EQ(SaveData::loadInt(kKeyOBestLevel), 3);
    // And from the result back to the menu, with B.
    run(0.5);
    input(pad, "B");
    run(1.0);
    EXPECT_NE(h->find<MainMenu>(), nullptr);
}

TEST_F(ControllerPlay, TheReminderTimeIsSetWithAControllerAlone) {
    const int pad = plug();
    open(*h, Reminders);
    auto* option = h->find<NotificationOption>();
    ASSERT_NE(option, nullptr);
    // A weekday on, the time three steps on, then back: the choice is kept.
    std::vector<engine::MenuItemSprite*> days;
    for (auto* item : h->findAllOf<engine::MenuItemSprite>())
        if (imageOf(item) == "option_week.png") days.push_back(item);
    ASSERT_EQ(days.size(), 7u);
    const std::string flagsBefore = SaveData::loadString(kKeyNotificationWeek);
    reach(pad, days[2]);
    engine::Slider* slider = option->getTimeSlider();
    for (int i = 0; i < 40 && focused() != slider; ++i) input(pad, "D");
    ASSERT_EQ(focused(), slider);
    const float start = slider->getValue();
    script(pad, "R sR R");
    EXPECT_EQ(slider->getValue(), start + 3);
    input(pad, "B");
    run(1.5);
    NotificationOption::waitForCommitWorkers();
    run(0.1);
    EXPECT_NE(h->find<MainMenu>(), nullptr);
    EXPECT_TRUE(SaveData::loadBool(kKeyNotificationSet));
    EXPECT_NE(SaveData::loadString(kKeyNotificationWeek), flagsBefore);
    const int position = int(start) + 3;
    EXPECT_EQ(SaveData::loadInt(kKeyNotificationHour), NotificationOption::getSliderHour(position));
    EXPECT_EQ(SaveData::loadInt(kKeyNotificationMinute), NotificationOption::getSliderMinute(position));
}

TEST_F(ControllerPlay, InputNoPlayerMakesMovesNoFasterThanTheRepeat) {
    const int pad = plug();
    open(*h, Reminders);
    engine::Slider* slider = h->find<NotificationOption>()->getTimeSlider();
    for (int i = 0; i < 40 && focused() != slider; ++i) input(pad, "D");
    ASSERT_EQ(focused(), slider);
    // The slider counts the moves, from the middle. A stick at full scale for 10 s.
    slider->setValue(144);
    float start = slider->getValue();
    tilt(pad, -1, 0.02f);
    run(10.0);
    tilt(pad, 0, 0);
    run(0.5);
    EXPECT_LE(start - slider->getValue(), 2 + (10.0 - 0.4) / 0.1);
    EXPECT_GE(start - slider->getValue(), 0.8 * (10.0 - 0.4) / 0.1);
    // The D-pad pressed 500 times a second for 2 s.
    slider->setValue(144);
    start = slider->getValue();
    for (int i = 0; i < 1000; ++i) {
        set(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, i % 2 == 0);
        frame(0.002);
    }
    set(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    run(0.5);
    EXPECT_LE(slider->getValue() - start, 2.0 / 0.1 + 2);
    EXPECT_GE(slider->getValue() - start, 2.0 / 0.1 - 2);
    // Pulled out mid-push: the slider stays where it was left.
    tilt(pad, 1, 0);
    run(1.0);
    unplug(pad);
    const float left = slider->getValue();
    run(2.0);
    EXPECT_EQ(slider->getValue(), left);
    EXPECT_EQ(focused(), slider);
}

}  // namespace

namespace {

TEST_F(ControllerPlay, PositionAndMatrixArePlayedToTheirResults) {
    const int pad = plug();
    open(*h, Position);
    auto* position = h->find<PlayPosition>();
    ASSERT_NE(position, nullptr);
    run(1.0);
    const auto pictures = position->getCardPictures();
    std::vector<bool> done(16, false);
    for (int a = 0; a < 16; ++a) {
        for (int b = a + 1; b < 16 && !done[size_t(a)]; ++b) {
            if (done[size_t(b)] || pictures[size_t(b)] != pictures[size_t(a)]) continue;
            reach(pad, position->getCardButton(a));
            run(0.3);
            reach(pad, position->getCardButton(b));
            run(0.3);
            done[size_t(a)] = done[size_t(b)] = true;
        }
    }
    EXPECT_TRUE(position->isFinished());
    ASSERT_TRUE(h->advanceUntil([&] { return position->isResultShown(); }, 10));

    open(*h, Matrix);
    auto* matrix = h->find<PlayMatrix>();
    ASSERT_NE(matrix, nullptr);
    auto rabbitsShown = [&] {
        std::vector<int> cells;
        for (int c = 0; c < 25; ++c)
            if (matrix->getCellSprite(c)->textureFile() == "btn_matrix5_rabbit.png") cells.push_back(c);
        return cells;
    };
    // Stage 1 found by the controller, then a miss in stage 2.
    for (int stage = 1; stage <= 2; ++stage) {
        std::vector<int> rabbits;
        ASSERT_TRUE(h->advanceUntil([&] { return !(rabbits = rabbitsShown()).empty(); }, 20));
        h->advance(0.25);
        rabbits = rabbitsShown();
        ASSERT_TRUE(h->advanceUntil([&] { return matrix->getGameState() == GameState::kAcceptingTaps; }, 20));
        if (stage == 1) {
            for (int c : rabbits) reach(pad, matrix->getCellButton(c));
            EXPECT_EQ(matrix->getScore(), int(rabbits.size()));
            continue;
        }
        int empty = 0;
        while (std::find(rabbits.begin(), rabbits.end(), empty) != rabbits.end()) ++empty;
        reach(pad, matrix->getCellButton(empty));
    }
    EXPECT_EQ(matrix->getGameState(), GameState::kOver);
    ASSERT_TRUE(h->advanceUntil([&] { return matrix->isResultShown(); }, 20));
}

}  // namespace
