// Start and stop of SDL's video and event subsystems, the clipboard they
// hold, and the ends that do not come as a window's close: a quit signal,
// and a display connection that broke.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "display_lost.h"
#include "engine/services.h"
#include "engine_backend/backend.h"

namespace engine::backend {

namespace {
bool videoUp = false;

// ---- quit signals ----

int signalPipe[2] = {-1, -1};
std::atomic<int> quitSignalSeen{0};

void onQuitSignal(int signo) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

// Turns each signal into a quit event, which wakes the loop in any state.
void watchSignals() {
    unsigned char signo = 0;
    for (;;) {
        if (read(signalPipe[0], &signo, 1) != 1) {
            if (errno == EINTR) continue;
            return;
        }
        quitSignalSeen = signo;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void installQuitSignals() {
    static bool installed = false;
    if (installed || pipe(signalPipe) != 0) return;
    installed = true;
    for (int fd : signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGINT, SIGTERM}) sigaction(signo, &action, nullptr);
    // Kept away from nohup's players.
    struct sigaction was {};
    if (sigaction(SIGHUP, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
    std::thread(watchSignals).detach();
}

// ---- a broken display connection ----

std::function<void()> displayLostWords;

// Xlib's default would exit() through every exit handler, and SDL's
// teardown among them waits on the dead connection for ever.
int onDisplayIoError(void*) { endForLostDisplay(); }

void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    // SDL loaded Xlib for its own use; its handler is process-wide.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(onDisplayIoError);
    dlclose(xlib);  // still loaded: SDL holds it
}
}  // namespace

void endForLostDisplay() {
    if (displayLostWords) displayLostWords();
    _exit(1);
}

void setDisplayLostHandler(std::function<void()> lastWords) { displayLostWords = std::move(lastWords); }

int quitSignal() { return quitSignalSeen; }

bool initVideo(bool headless) {
    if (videoUp) return true;
    bool choseDriver = false;
    if (headless && !std::getenv("SDL_VIDEODRIVER")) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        choseDriver = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Some SDL builds lack the offscreen driver; dummy still gives events.
        if (!choseDriver) return false;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    }
    videoUp = true;
    return true;
}

namespace {
std::string videoFailure;

// An X server whose RandR output is off, or has no mode, lists no screen
// to SDL although windows open there; the server's own screen size does.
bool initVideoOrWithoutRandr() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    videoFailure = SDL_GetError();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_XRANDR, SDL_TRUE) == SDL_FALSE) return false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    SDL_ResetHint(SDL_HINT_VIDEO_X11_XRANDR);
    return false;
}

bool startDisplayVideo() {
    videoFailure.clear();
    // Set but empty names no driver; SDL would take it as leave to try its
    // drivers that show nothing, and run unseen.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && !*chosen) unsetenv("SDL_VIDEODRIVER");
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
        if (initVideoOrWithoutRandr()) return videoUp = true;
        return false;
    }
    // Every built-in driver except those that show nothing, and Wayland
    // when it could not find a compositor anyway (its library would say
    // so on stderr).
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noWayland = !std::getenv("XDG_RUNTIME_DIR") && !(wayland && wayland[0] == '/');
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || (noWayland && name == "wayland")) continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    bool up = initVideoOrWithoutRandr();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    videoUp = up;
    return up;
}
}  // namespace

bool initDisplayVideo() {
    if (videoUp) return true;
    // SDL's own handlers only queue a quit that a stopped loop never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!startDisplayVideo()) return false;
    installQuitSignals();
    watchDisplayConnection();
    return true;
}

std::string videoFailureReason() { return videoFailure; }

void shutdownVideo() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}

}  // namespace engine::backend

namespace engine {

bool setClipboardText(const std::string& text) {
    return backend::videoUp && SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace engine
