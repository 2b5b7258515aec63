// A real X server for one test: Xvfb on a display of its own (so cases run
// side by side), openbox on it when a case needs a window manager, and a
// small X client that looks at and moves windows as a desktop does.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../soak/child_process.h"

namespace xtest {

// Polls until condition holds or limit passes and returns its last answer.
// The limits are generous: a loaded 2-core machine is slow, not wrong.
template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool onPath(const std::string& program);

// A window's pixels as 0xRRGGBB, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// Every pixel counts as differing when the sizes differ.
long differingPixels(const Picture& a, const Picture& b);
long pixelsOf(const Picture& p, uint32_t color);
// The picture shown letterboxed in a w x h window, as the game shows its
// canvas: scaled to fit (nearest pixel), centred, black around.
Picture letterboxed(const Picture& canvas, int w, int h);
// Where letterboxed puts the picture.
struct Box {
    int x, y, width, height;
};
Box letterbox(int canvasW, int canvasH, int w, int h);
// Mean difference per colour channel inside box.
double meanDifference(const Picture& a, const Picture& b, Box box);
// The share of block x block squares whose mean colour differs by more than
// an eighth of the range: how unlike two pictures look, with the menu's
// drifting stars and bobbing buttons mostly left out.
double unlikeBlocks(const Picture& a, const Picture& b, int block = 12);
void writePpm(const Picture& p, const std::string& path);

class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    // Ends the server as a crash (SIGKILL) or a session's end (SIGTERM) does.
    void end(int signal);

private:
    std::unique_ptr<childproc::Child> process_;
    std::string display_;
};

class WindowManager {
public:
    // program: openbox or fluxbox, whose settings go to home.
    WindowManager(const std::string& display, const std::string& program = "openbox", const std::string& home = "/tmp");
    bool running() const { return running_; }

private:
    childproc::Child process_;
    bool running_ = false;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // x, y on the root window
    bool viewable = false;
};

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }
    int screenWidth() const;
    int screenHeight() const;
    bool windowManagerRunning();

    // The viewable window whose _NET_WM_PID is pid; 0 while there is none.
    Window windowOf(pid_t pid);
    std::optional<Geometry> geometry(Window w);
    // What the screen shows where the window is; nothing when it is not
    // viewable or not wholly on the screen.
    std::optional<Picture> capture(Window w);
    std::optional<XSizeHints> normalHints(Window w);
    // _NET_WM_ICON as set: width, height, then ARGB pixels, repeated per size.
    std::vector<unsigned long> icon(Window w);

    // A top-level window of one colour at x, y, placed there even under a
    // window manager, and mapped.
    Window openWindow(int x, int y, int w, int h, uint32_t color);
    void map(Window w);
    void unmap(Window w);
    void destroy(Window w);
    void resize(Window w, int width, int height);
    void setRootColor(uint32_t color);
    // A property on the root window, as a window manager leaves it.
    void setRootProperty(const char* name, Atom type, const std::vector<unsigned long>& values);
    Atom atomNamed(const char* name) { return atom(name); }
    // Takes the selection with a window of its own, as a clipboard manager
    // takes CLIPBOARD_MANAGER; returns that window.
    Window ownSelection(const char* name);
    void movePointer(int x, int y);
    // A click's focus without a window manager.
    void focus(Window w);
    // What a taskbar or Alt+Tab asks of a window manager.
    void activate(Window w);
    void iconify(Window w);
    // The window holding the keyboard focus.
    Window focused();
    // A tap of key, with modifier held around it when one is given.
    void press(KeySym key, KeySym modifier = 0);
    // A key held down until release: the server repeats it meanwhile as
    // its keyboard's autorepeat says.
    void keyDown(KeySym key);
    void keyUp(KeySym key);
    // The keyboard's autorepeat: the first repeat after delay, then one every interval.
    void setAutoRepeat(std::chrono::milliseconds delay, std::chrono::milliseconds interval);

private:
    Atom atom(const char* name);
    unsigned long pixel(uint32_t color);
    Display* display_ = nullptr;
};

}  // namespace xtest
