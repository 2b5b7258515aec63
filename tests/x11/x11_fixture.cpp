// The engine's headers come before Xlib's, whose macros (None, Success)
// would rename words in them.
#include "engine_backend/backend.h"
#include "util/SaveData.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../desktop/program_run.h"
#include "x11_fixture.h"

namespace xtest {

// Killing alone is not enough: the wait makes sure the game is gone before the connection and then
// the server are taken down. The remaining members go in reverse order of declaration, so the
// window manager ends before the server, and the temporary directory outlasts both.
X11Case::~X11Case() {
    // The game first: its end must not be the display's going.
    if (game) {
        game->killNow();
        game->wait();
    }
    x.reset();
}

// Builds the desktop from the bottom up: server, connection, window manager, then the colours and
// windows the checks rely on. A skip or a failed ASSERT only returns from this function, so a test
// body calls it through START_OR_RETURN.
void X11Case::startDesktop(bool windowManager, const char* windowManagerProgram) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/deps.sh --test installs it)";
    if (windowManager && !onPath(windowManagerProgram))
        GTEST_SKIP() << windowManagerProgram << " is not installed (tools/deps.sh --test installs it)";
    server = std::make_unique<XServer>(kScreenW, kScreenH);
    ASSERT_TRUE(server->running()) << "Xvfb did not start";
    x = std::make_unique<XClient>(server->display());
    ASSERT_TRUE(x->connected()) << "cannot connect to " << server->display();
    if (windowManager) {
        const auto home = dir.path() / "home";
        std::filesystem::create_directories(home);
        wm = std::make_unique<WindowManager>(server->display(), windowManagerProgram, home.string());
        ASSERT_TRUE(wm->running()) << windowManagerProgram << " did not take the screen";
    }
    // Away from where the game's window goes: entering it is an event that
    // would wake the game where nothing else does.
    x->movePointer(2, 2);
    // Must be set before the game starts, as startGame takes any pixel of this colour inside the
    // window's area as a sign that the game has not painted there yet.
    x->setRootColor(kRootColor);
    other = x->openWindow(0, 0, 160, 160, 0x406080);
}

void X11Case::startGame(const Drawing& drawing) {
    dataDir = (dir.path() / "data").string();
    std::filesystem::create_directories(dataDir);
    {
        // The block drops this handle to the store before the game is started on the same database
        // file.
        auto store = engine::backend::openSqliteStore(dataDir + "/settings.db");
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->setBool(kKeyAppLaunched, true));
        ASSERT_TRUE(store->setInt(kKeyOBestLevel, kSeededLevel));
        if (music) ASSERT_TRUE(store->setBool(kKeyPlayBgm, *music));
        if (effects) ASSERT_TRUE(store->setBool(kKeyPlaySe, *effects));
    }
    std::vector<std::string> env = {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=dummy",
                                    std::string("SDL_RENDER_DRIVER=") + drawing.renderDriver,
                                    desktoptest::pathWithoutUserSystemd()};
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> args{BRINDLECAP_EXE, "--data-dir", dataDir, "--window",
                                  std::to_string(kWindowW) + "x" + std::to_string(kWindowH), "--feed-url",
                                  "http://127.0.0.1:9/feed.json"};
    args.insert(args.end(), extraOptions.begin(), extraOptions.end());
    // The game's stderr goes to the file that errors() reads back for the failure messages.
    game = std::make_unique<childproc::Child>(args, env, (dir.path() / "stderr.txt").string());
    ASSERT_TRUE(game->started());
    // windowOf gives 0 until the process has a viewable window, and the lambda leaves the result
    // in the member that later calls use.
    ASSERT_TRUE(eventually([&] { return (window = x->windowOf(game->pid())) != 0; }))
        << "the game's window never showed; it said:\n" << errors();
    std::optional<Picture> p;
    bool shown = eventually([&] {
        // Looked for again: a window SDL shows while it starts may go.
        window = x->windowOf(game->pid());
        p = shot();
        // Three things must hold at once: the asked width, no desktop showing through, and at
        // least one pixel that is not black. A 540x960 window has 518400 pixels, so 518400 black
        // ones keep the wait going and 518399 end it.
        return p && p->width == kWindowW && pixelsOf(*p, kRootColor) == 0 && pixelsOf(*p, 0) < long(p->pixels.size());
    });
    if (!shown && p) keepPicture(*p, "start");
    ASSERT_TRUE(shown) << "the game's window never showed a picture: "
                       << (p ? std::to_string(p->width) + "x" + std::to_string(p->height) + ", " +
                                   std::to_string(pixelsOf(*p, kRootColor)) + " px of the desktop, " +
                                   std::to_string(pixelsOf(*p, 0)) + " px black"
                             : std::string("none to be had"));
}

std::optional<Picture> X11Case::shot() { return x->capture(window); }

// Each round compares two pictures taken half a second apart and calls it calm when fewer than a
// twelfth of the pixels differ, 43200 of 518400 at 540x960. Two calm rounds in a row are needed; a
// busy round or a failed capture starts the count again. A timeout fails the test without stopping
// it and returns the last picture, or an empty one.
Picture X11Case::settled() {
    std::optional<Picture> before, now;
    int calm = 0;
    bool ok = eventually([&] {
        before = shot();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        now = shot();
        calm = before && now && differingPixels(*before, *now) < long(now->pixels.size()) / 12 ? calm + 1 : 0;
        return calm >= 2;
    });
    EXPECT_TRUE(ok) << "the menu never settled";
    return now.value_or(Picture{});
}

// Compares each picture with the one of the round before. The first round has nothing to compare
// with, so three matches mean four identical captures spread over at least 450 ms. A failed
// capture empties `last`, which costs the following round its match too.
std::optional<Picture> X11Case::stillWithin(std::chrono::milliseconds limit) {
    std::optional<Picture> last;
    int same = 0;
    bool settled = eventually(
        [&] {
            auto now = shot();
            same = now && last && differingPixels(*now, *last) == 0 ? same + 1 : 0;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return same >= 3;
        },
        limit);
    return settled ? last : std::nullopt;
}

Picture X11Case::still() {
    auto p = stillWithin(std::chrono::seconds(20));
    EXPECT_TRUE(p) << "the window's picture never stopped changing";
    return p.value_or(Picture{});
}

// A change of size counts as a move, since differingPixels is then the larger pixel count; a
// failed capture does not.
bool X11Case::movesOn(const Picture& from) {
    return eventually([&] {
        auto now = shot();
        return now && differingPixels(*now, from) > 0;
    });
}

// With a window manager the request goes through it; without one nobody would answer that message,
// so the focus is set directly.
void X11Case::focusGame() {
    if (wm) x->activate(window);
    else x->focus(window);
    EXPECT_TRUE(eventually([&] { return x->focused() == window; })) << "the game's window never got the focus";
    // SDL holds a focus change back for 200 ms and drops one that is undone
    // sooner: give it time to tell the game.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// The pause is inferred from the picture standing still. Each attempt gives the focus, takes it
// away and allows three seconds for stillness, and the whole exchange is repeated for up to
// thirty.
Picture X11Case::focusAway() {
    std::optional<Picture> paused;
    bool ok = eventually(
        [&] {
            // The game must have had the focus to lose it; a loaded machine
            // may still let SDL see both changes at once, and drop them.
            focusGame();
            if (wm) x->activate(other);
            else x->focus(other);
            paused = stillWithin(std::chrono::seconds(3));
            return paused.has_value();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(ok) << "the game never paused when it lost the focus";
    return paused.value_or(Picture{});
}

std::string X11Case::errors() const {
    std::ifstream in(dir.path() / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Needs startGame to have set dataDir. A store that does not open counts as not intact.
bool X11Case::seededRecordIntact() const {
    auto store = engine::backend::openSqliteStore(dataDir + "/settings.db");
    return store && store->getInt(kKeyOBestLevel) == kSeededLevel && store->getBool(kKeyAppLaunched);
}

// Pictures of a failing case, for a person to look at.
void X11Case::keepPicture(const Picture& p, const std::string& name) const {
    const char* keep = std::getenv("BRINDLE_X11_PICTURES");
    if (!keep || !*keep) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterized tests contain slashes, which would be read as directories: "A/B.C/0"
    // becomes "A_B.C_0".
    for (char& c : id)
        if (c == '/') c = '_';
    writePpm(p, std::string(keep) + "/" + id + "." + name + ".ppm");
}

}  // namespace xtest
