// One case's desktop: its own Xvfb (openbox on it when asked), the real
// program in a 540x960 window on it with a fresh data directory, and an X
// client of the test's own that looks at the window and moves things around.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../soak/child_process.h"
#include "../util/temp_dir.h"
#include "x_session.h"

namespace xtest {

// What the window is drawn with: SDL_RENDER_DRIVER's value, "" for the
// program's own choice (on Xvfb the in-memory canvas, as GL is llvmpipe there).
struct Drawing {
    const char* name;
    const char* renderDriver;
};
inline void PrintTo(const Drawing& d, std::ostream* os) { *os << d.name; }
const Drawing kDefaultDrawing{"default", ""};
const Drawing kGlDrawing{"opengl", "opengl"};

constexpr int kScreenW = 1600, kScreenH = 1200;
constexpr int kWindowW = 540, kWindowH = 960;
// A colour the game never draws: the cover's pixels are told from the game's.
constexpr uint32_t kCoverColor = 0xFF00FF;
// The desktop behind the windows, told from a window's own black.
constexpr uint32_t kRootColor = 0x20A040;
// A record seeded before the game starts, read back after it has gone.
constexpr int kSeededLevel = 17;

class X11Case : public testing::Test {
protected:
    ~X11Case() override;
    // Skips when Xvfb, or the window manager asked for, is not installed.
    void startDesktop(bool windowManager, const char* windowManagerProgram = "openbox");
    // Starts the game and waits for its window to show a picture.
    void startGame(const Drawing& drawing);
    std::optional<Picture> shot();
    // The menu's opening slide and fade are over: from now on only stars
    // and bobbing buttons move, a few percent of the window at a time.
    Picture settled();
    // The window's picture once it stops changing; fails the test when it
    // never does.
    Picture still();
    std::optional<Picture> stillWithin(std::chrono::milliseconds limit);
    // Whether the window's picture leaves `from` within the limit.
    bool movesOn(const Picture& from);
    // Takes the keyboard focus away from the game, as clicking another
    // window does, and returns the paused game's picture.
    Picture focusAway();
    void focusGame();
    std::string errors() const;
    bool seededRecordIntact() const;
    // With BRINDLE_X11_PICTURES=DIR a failing case leaves its pictures there.
    void keepPicture(const Picture& p, const std::string& name) const;

    // Set before startGame: the menu's sound switches as stored (unset, as a
    // started game that never wrote them: off), more options.
    std::optional<bool> music, effects;
    std::vector<std::string> extraOptions, extraEnvironment;
    TempDir dir;
    std::string dataDir;
    std::unique_ptr<XServer> server;
    std::unique_ptr<WindowManager> wm;
    std::unique_ptr<XClient> x;
    std::unique_ptr<childproc::Child> game;
    Window window = 0;
    Window other = 0;  // the window that takes the focus away
};

// Stops the test body when a start step skipped or failed.
#define START_OR_RETURN(step)                            \
    do {                                                 \
        step;                                            \
        if (IsSkipped() || HasFatalFailure()) return;    \
    } while (0)

}  // namespace xtest
