// The engine's and SDL's headers first: Xlib's macros (None, Status) rename words.
#include "x11_window.h"

#include "engine_backend/backend.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(BRINDLE_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define BRINDLE_X11_WINDOW 1
#endif

namespace engine::backend {

#ifdef BRINDLE_X11_WINDOW
namespace {

// Fills display and xwindow only when it returns true. The connection stays SDL's, so callers must
// not close it.
bool x11Of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL checks this version to know the layout of info, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

// The window a running EWMH window manager names on the root and on itself.
bool windowManagerRuns(Display* display, Window root) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](Window on, Window& out) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                     &data) == Success &&
                  type == XA_WINDOW && format == 32 && count == 1;
        // Xlib hands format 32 items over as C longs, even where long is 64 bits, so the cast to
        // Window reads one whole item.
        if (ok) out = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return ok;
    };
    // A window manager that has gone leaves the root's property behind, naming
    // a window that no longer is, or no longer names itself.
    auto* oldHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Xlib's default handler ends the process on an error such as BadWindow, which a stale wm
    // would raise in the second lookup.
    Window wm = 0, self = 0;
    const bool runs = named(root, wm) && named(wm, self) && self == wm;
    // Lets any outstanding error arrive while the silent handler is still in place.
    XSync(display, False);
    XSetErrorHandler(oldHandler);
    return runs;
}

bool supportsFullscreen(Display* display, Window root) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 4096 atoms from the start of the list; one beyond that counts as unsupported.
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

// True for a window that is not X11 too, so only a definite lack on X11 gives false.
bool windowManagerDoesFullscreen(SDL_Window* window) {
    Display* display;
    Window xwindow;
    if (!x11Of(window, display, xwindow)) return true;
    const Window root = DefaultRootWindow(display);
    return windowManagerRuns(display, root) && supportsFullscreen(display, root);
}

bool coverBounds(SDL_Window* window, const SDL_Rect& bounds) {
    Display* display;
    Window xwindow;
    // X refuses a zero size, and a negative one would turn huge in the unsigned casts below.
    if (!x11Of(window, display, xwindow) || bounds.w <= 0 || bounds.h <= 0) return false;
    XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
    XRaiseWindow(display, xwindow);
    XSync(display, False);
    return true;
}

// Maps the window's own corner (0, 0) to the root: inside at (4, 28) of a frame at (100, 100)
// gives (104, 128).
bool rootPosition(SDL_Window* window, int& x, int& y) {
    Display* display;
    Window xwindow, child;
    return x11Of(window, display, xwindow) &&
           XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

bool moveWindowTo(SDL_Window* window, int x, int y) {
    Display* display;
    Window xwindow;
    if (!x11Of(window, display, xwindow)) return false;
    XMoveWindow(display, xwindow, x, y);
    // Sends the request without waiting for a window manager to act on it, so rootPosition may
    // still give the old place just afterwards.
    XFlush(display);
    return true;
}

// An X11 selection is served by the program that owns it and goes when that program exits, unless
// a clipboard manager keeps a copy.
bool clipboardOutlivesGame() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return true;
    // Needs no window: it opens a connection of its own, closed again below.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const bool managed = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False)) != 0;
    XCloseDisplay(display);
    return managed;
}

#else

// Without X11 support these give the same answers as the versions above do for other video
// drivers.
bool clipboardOutlivesGame() { return true; }
bool rootPosition(SDL_Window*, int&, int&) { return false; }
bool moveWindowTo(SDL_Window*, int, int) { return false; }
bool windowManagerDoesFullscreen(SDL_Window*) { return true; }
bool coverBounds(SDL_Window*, const SDL_Rect&) { return false; }

#endif

}  // namespace engine::backend
