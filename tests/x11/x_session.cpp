/*
 * Runs a private X display and lets tests act on it and look at it. One class keeps the server as
 * a child process, another starts a window manager on it, and XClient holds a connection that
 * finds a process's window, captures its pixels and sends focus, key and pointer input. Xlib
 * buffers requests and reports their errors later, so requests are followed by XSync, and geometry
 * and capture clear the shared lastError before their calls and read it afterwards. The picture
 * functions work on captured pixels alone. A server must be up before a client connects to it.
 */
#include "x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace xtest {

namespace {

// A BadWindow or BadMatch from a window that went away between two calls is
// an answer, not a reason to end the test process as Xlib's default does.
int lastError = 0;
// Xlib calls this while it reads replies, so an error is sure to have arrived only after a round
// trip such as XSync. The code stays until someone clears it; whoever reads lastError must set it
// to 0 first.
int keepError(Display*, XErrorEvent* e) {
    lastError = e->error_code;
    return 0;
}

}  // namespace

// Walks the colon-separated list by hand. In "/a::/b" the entries span 0 to 2, 3 to 3 and 4 to 6;
// the empty middle one is passed over by the `end > start` test and not taken as the current
// directory.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string file = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Pictures of different sizes count as wholly different, so a resized window is not mistaken for
// an unchanged one.
long differingPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return long(std::max(a.pixels.size(), b.pixels.size()));
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// An exact match on 0xRRGGBB, which works because capture masks off the bits above the colour.
long pixelsOf(const Picture& p, uint32_t color) {
    long n = 0;
    for (uint32_t c : p.pixels) n += c == color;
    return n;
}

// The smaller of the two ratios makes the whole canvas fit. A 540x960 canvas in 1600x1200 gets
// scale 1.25, so 675x1200 at x 462, y 0; the odd pixel left over goes to the right bar. The canvas
// sides must not be zero, and the result is at least one pixel each way.
Box letterbox(int canvasW, int canvasH, int w, int h) {
    double scale = std::min(double(w) / canvasW, double(h) / canvasH);
    int sw = std::max(1, int(std::lround(canvasW * scale))), sh = std::max(1, int(std::lround(canvasH * scale)));
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

// The picture starts out black, which leaves the bars. Each target pixel takes one canvas pixel by
// truncating division, which cannot run past the edge: column 674 of 675 reads 674 * 540 / 675 =
// 539, the last of 540.
Picture letterboxed(const Picture& canvas, int w, int h) {
    Picture out{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0)};
    Box b = letterbox(canvas.width, canvas.height, w, h);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            out.pixels[size_t(y + b.y) * size_t(w) + size_t(x + b.x)] =
                canvas.at(x * canvas.width / b.width, y * canvas.height / b.height);
    return out;
}

// The mean over the box's pixels and three colour channels, from 0 for equal to 255 for black
// against white. The box must not be empty, as its area is the divisor, and must lie inside both
// pictures.
double meanDifference(const Picture& a, const Picture& b, Box box) {
    double sum = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a.at(x, y) >> shift) & 0xFF) - int((b.at(x, y) >> shift) & 0xFF));
    return sum / (3.0 * box.width * box.height);
}

// Gives the share of blocks whose average colour differs, from 0 to 1. Summing before comparing
// lets small shifts and edge smoothing within a block cancel out. Blocks that do not fit whole are
// left out: at width 540 and block 16, 33 fit and the last 12 columns are not looked at. Different
// sizes, or no whole block, count as entirely unlike.
double unlikeBlocks(const Picture& a, const Picture& b, int block) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    long unlike = 0, blocks = 0;
    for (int by = 0; by + block <= a.height; by += block)
        for (int bx = 0; bx + block <= a.width; bx += block) {
            long sum[2][3] = {};
            for (int y = by; y < by + block; ++y)
                for (int x = bx; x < bx + block; ++x)
                    for (int c = 0; c < 3; ++c) {
                        sum[0][c] += (a.at(x, y) >> (8 * c)) & 0xFF;
                        sum[1][c] += (b.at(x, y) >> (8 * c)) & 0xFF;
                    }
            bool differs = false;
            // Comparing sums with 32 times the block's area is the same as asking for a mean
            // difference above 32 in one channel, without dividing. For 8x8 blocks the limit is
            // 2048.
            for (int c = 0; c < 3; ++c) differs |= std::abs(sum[0][c] - sum[1][c]) > 32L * block * block;
            unlike += differs;
            ++blocks;
        }
    return blocks ? double(unlike) / double(blocks) : 1.0;
}

// Each cast to char keeps the low byte, so 0x20A040 is written as the bytes 20, A0, 40.
void writePpm(const Picture& p, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (uint32_t c : p.pixels) out << char(c >> 16) << char(c >> 8) << char(c);
}

// The shell replaces itself with Xvfb, so the child's pid is the server's and signals reach it
// directly. The 24-bit depth is what pixel() and capture count on. By default the server resets
// when its last client leaves; -noreset keeps its state when a short-lived connection such as the
// window manager probe closes.
XServer::XServer(int width, int height) {
    if (!onPath("Xvfb")) return;
    // -displayfd: the server picks a free display and says which on fd 1.
    process_ = std::make_unique<childproc::Child>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec Xvfb -displayfd 1 -screen 0 " + std::to_string(width) + "x" +
                                     std::to_string(height) + "x24 -nolisten tcp -noreset"},
        std::vector<std::string>{}, "/dev/null");
    std::string line;
    // The server writes its number once it is ready for clients, so this line is also the wait for
    // startup. A reply of "7" becomes ":7"; on failure or after 30 seconds display_ stays empty.
    if (process_->started() && process_->readLine(line, 30000) && !line.empty()) display_ = ":" + line;
}

XServer::~XServer() {
    if (process_ && process_->pid() > 0) end(SIGTERM);
}

// Asks with the given signal and turns to a kill when the process is still there after ten
// seconds. Without a live child it does nothing.
void XServer::end(int signal) {
    if (!process_ || process_->pid() <= 0) return;
    process_->signal(signal);
    if (!process_->waitFor(10000)) {
        process_->killNow();
        process_->wait();
    }
    // A killed server leaves its lock and socket behind.
    if (signal == SIGKILL && !display_.empty()) {
        // The display name without its colon is the number in both paths, so ":7" leads to
        // .X7-lock and X7. The error code overload keeps a file that is already gone from
        // throwing.
        std::error_code ec;
        std::filesystem::remove("/tmp/.X" + display_.substr(1) + "-lock", ec);
        std::filesystem::remove("/tmp/.X11-unix/X" + display_.substr(1), ec);
    }
}

// A started process is not yet a working window manager, so a connection of its own polls until
// the manager has announced itself on the root window. The probe closes when the constructor ends.
WindowManager::WindowManager(const std::string& display, const std::string& program, const std::string& home)
    : process_({"/bin/sh", "-c", program == "openbox" ? "exec openbox --sm-disable" : "exec " + program},
               {"DISPLAY=" + display, "HOME=" + home}, "/dev/null") {
    if (!process_.started()) return;
    XClient probe(display);
    running_ = probe.connected() && eventually([&] { return probe.windowManagerRunning(); });
}

// The handler is process-wide in Xlib, not per connection. It is installed before the first
// request so that no error meets the default one. A failed open leaves a null display, which the
// destructor allows for.
XClient::XClient(const std::string& display) {
    XSetErrorHandler(keepError);
    display_ = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
    if (display_) XCloseDisplay(display_);
}

int XClient::screenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XClient::screenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

// False makes the server create a name it does not know yet, so a property nobody has set still
// gets a valid atom.
Atom XClient::atom(const char* name) { return XInternAtom(display_, name, False); }

unsigned long XClient::pixel(uint32_t color) { return color; }  // TrueColor 24 bits: 0xRRGGBB as is

// Window managers that follow the EWMH convention put this property on the root window. Reading a
// property that does not exist also returns Success, so the count is what tells the two apart.
bool XClient::windowManagerRunning() {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), atom("_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                    False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 count == 1;
    if (data) XFree(data);
    return found;
}

namespace {

// Xlib hands over 32-bit items as C longs, whatever the size of a long, hence the cast. A missing
// property or one of another type gives no value.
std::optional<unsigned long> cardinal(Display* d, Window w, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

// Searches depth first, because a window manager puts client windows inside frames of its own and
// they are then no longer children of the root. A match that is not viewable does not end the
// search. A window that vanishes midway yields 0 and its siblings are still tried.
Window findWithPid(Display* d, Window w, Atom pidAtom, unsigned long pid) {
    if (cardinal(d, w, pidAtom) == pid) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = findWithPid(d, children[i], pidAtom, pid);
    if (children) XFree(children);
    return found;
}

}  // namespace

// Finds only windows that publish their process id themselves; 0 means there is none on view at
// the moment, and callers poll.
Window XClient::windowOf(pid_t pid) {
    Window w = findWithPid(display_, DefaultRootWindow(display_), atom("_NET_WM_PID"), (unsigned long)pid);
    XSync(display_, False);
    return w;
}

std::optional<Geometry> XClient::geometry(Window w) {
    // Lets errors of earlier requests arrive first; cleared without this, lastError could still
    // pick up one that has nothing to do with `w`.
    XSync(display_, False);
    lastError = 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a) || lastError) return std::nullopt;
    Geometry g;
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner gives its place on the screen, which capture
    // needs.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    XSync(display_, False);
    if (lastError) return std::nullopt;
    g.width = a.width;
    g.height = a.height;
    g.viewable = a.map_state == IsViewable;
    return g;
}

// Refuses a window that is partly off the screen, as XGetImage fails for a rectangle that leaves
// the root: at x 1100 a 540 pixel wide window would end at 1640 on a 1600 pixel screen. Callers
// treat the empty result as "not now" and try again.
std::optional<Picture> XClient::capture(Window w) {
    auto g = geometry(w);
    if (!g || !g->viewable || g->x < 0 || g->y < 0 || g->x + g->width > screenWidth() ||
        g->y + g->height > screenHeight())
        return std::nullopt;
    lastError = 0;
    // From the screen: what covers the window is what a player sees there,
    // where the window's own image would hold undefined pixels.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), g->x, g->y, unsigned(g->width),
                              unsigned(g->height), AllPlanes, ZPixmap);
    XSync(display_, False);
    if (!image || lastError) {
        if (image) XDestroyImage(image);
        return std::nullopt;
    }
    Picture p{g->width, g->height, std::vector<uint32_t>(size_t(g->width) * size_t(g->height))};
    // The mask keeps the 24 colour bits, so pixels compare directly with constants such as
    // kRootColor.
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x) p.pixels[size_t(y) * size_t(g->width) + size_t(x)] =
            uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

std::optional<XSizeHints> XClient::normalHints(Window w) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, w, &hints, &supplied)) return std::nullopt;
    return hints;
}

Window XClient::openWindow(int x, int y, int w, int h, uint32_t color) {
    Window win = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, unsigned(w), unsigned(h), 0, 0,
                                     pixel(color));
    XSizeHints hints{};
    // Marks place and size as chosen by the user, which window managers generally honour over
    // their own placement. The hints have to be there before the window is mapped, since that is
    // when they are read.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = w;
    hints.height = h;
    XSetWMNormalHints(display_, win, &hints);
    XStoreName(display_, win, "x11 test window");
    XMapRaised(display_, win);
    XSync(display_, False);
    return win;
}

// The sync makes sure the server has handled the request on return. Under a window manager the
// request is redirected to it, so the window may still appear a little later.
void XClient::map(Window w) {
    XMapWindow(display_, w);
    XSync(display_, False);
}

void XClient::unmap(Window w) {
    XUnmapWindow(display_, w);
    XSync(display_, False);
}

void XClient::destroy(Window w) {
    XDestroyWindow(display_, w);
    XSync(display_, False);
}

void XClient::resize(Window w, int width, int height) {
    XResizeWindow(display_, w, unsigned(width), unsigned(height));
    XSync(display_, False);
}

void XClient::setRootColor(uint32_t color) {
    XSetWindowBackground(display_, DefaultRootWindow(display_), pixel(color));
    // Setting the background does not repaint what is already on screen; clearing does.
    XClearWindow(display_, DefaultRootWindow(display_));
    XSync(display_, False);
}

void XClient::setRootProperty(const char* name, Atom type, const std::vector<unsigned long>& values) {
    // Format 32 goes as longs.
    XChangeProperty(display_, DefaultRootWindow(display_), atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XSync(display_, False);
}

// The tiny window is never mapped and serves only as the owner. The selection stays held until the
// returned window is destroyed, another owner takes it or the connection closes.
Window XClient::ownSelection(const char* name) {
    Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, atom(name), w, CurrentTime);
    XSync(display_, False);
    return w;
}

// XTest input passes through the server like a real device's, so windows get their usual enter and
// motion events.
void XClient::movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
}

// The window must be viewable, otherwise the server answers BadMatch, which only lands in
// lastError while the focus stays where it was.
void XClient::focus(Window w) {
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XClient::activate(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: no focus-stealing rules apply
    e.xclient.data.l[1] = CurrentTime;
    // The message names the window but goes to the root with the substructure masks, which is
    // where a window manager listens. Without a manager it has no effect.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display_, False);
}

void XClient::iconify(Window w) {
    XIconifyWindow(display_, w, DefaultScreen(display_));
    XSync(display_, False);
}

// The answer may be None or PointerRoot instead of a real window, so compare it with a known
// window before using it.
Window XClient::focused() {
    Window w = 0;
    int revert;
    XGetInputFocus(display_, &w, &revert);
    return w;
}

// The modifier goes down first and comes up last, so it is held for the whole stroke, and 0 means
// none. Only the physical key is sent: XK_A and XK_a name the same one, and a capital needs Shift
// as the modifier. The input goes to whichever window has the focus.
void XClient::press(KeySym key, KeySym modifier) {
    KeyCode code = XKeysymToKeycode(display_, key);
    KeyCode mod = modifier ? XKeysymToKeycode(display_, modifier) : 0;
    if (mod) XTestFakeKeyEvent(display_, mod, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(display_, mod, False, CurrentTime);
    XSync(display_, False);
}

std::vector<unsigned long> XClient::icon(Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // The length is counted in 32-bit units, so up to 4 MiB is read. A window without an icon
    // comes back with type None, fails the type test and gives an empty vector.
    if (XGetWindowProperty(display_, w, atom("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        // Format 32 comes as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

// The key stays down until keyUp, and meanwhile the server may generate repeats at the rate set by
// setAutoRepeat.
void XClient::keyDown(KeySym key) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    XSync(display_, False);
}

void XClient::keyUp(KeySym key) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
    XSync(display_, False);
}

// `delay` is the time a key is held before the first repeat and `interval` the time between
// repeats. Repeating is switched on first, since a rate alone does not enable it.
void XClient::setAutoRepeat(std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
    XAutoRepeatOn(display_);
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, unsigned(delay.count()), unsigned(interval.count()));
    XSync(display_, False);
}

}  // namespace xtest
