// The desktop window: a letterboxed 9:16 canvas, mouse as the one touch,
// keys as the engine's key codes, F11 and Alt+Enter for full screen, and
// minimise or focus loss as background. Whatever the window system does to
// the window (expose, map, resize, full screen), paused or not, it gets the
// last picture again at once: a paused game draws nothing new.
#include <SDL.h>
#include <glob.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "display_lost.h"
#include "engine/director.h"
#include "engine_backend/backend.h"
#include "game_controllers.h"
#include "sdl_renderer.h"
#include "wayland_buffers.h"
#include "window_canvas.h"
#include "x11_window.h"

namespace engine::backend {

namespace {

int keyCodeFor(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return kKeyBack;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_SPACE: return kKeySpace;
    default: return kKeyOther;
    }
}

// When a key acts, as desktop programs do: arrows on the press and on each
// of the keyboard's repeats while held, Enter and Space on the press alone
// (held, a tap is still one tap), the rest on the release.
enum class KeyMoment { Press, PressAndRepeat, Release };

KeyMoment momentFor(int code) {
    switch (code) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown: return KeyMoment::PressAndRepeat;
    case kKeyEnter:
    case kKeySpace: return KeyMoment::Press;
    default: return KeyMoment::Release;
    }
}

class WindowView : public View {
public:
    // Frames go through SDL's renderer on the window, or, given a canvas,
    // into memory and from there to the window.
    WindowView(SDL_Window* window, std::unique_ptr<SdlRenderer> renderer, std::unique_ptr<WindowCanvas> canvas,
               const WindowConfig& config)
        : window_(window), renderer_(std::move(renderer)), canvas_(std::move(canvas)),
          onBackground_(config.onBackground), onForeground_(config.onForeground) {
        ++liveViews;
        Director::instance().setWakeHandler([] { wakeEventLoop(); });
    }
    ~WindowView() override {
        // A view replacing this one has installed the same handler.
        if (--liveViews == 0) Director::instance().setWakeHandler(nullptr);
        renderer_.reset();
        canvas_.reset();
        SDL_DestroyWindow(window_);
    }
    Size frameSize() const override { return drawer().surfaceSize(); }
    Renderer& renderer() override { return drawer(); }
    void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

    bool pollEvents() override {
        bool open = true;
        SDL_Event e;
        reshowDue_ = false;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                // SDL's Wayland driver says a compositor that went away
                // with a quit, as if the player had asked.
                if (waylandConnectionBroken(window_)) endForLostDisplay();
                open = false;
                break;
            case SDL_KEYDOWN:
                if (isFullscreenToggle(e.key.keysym)) {
                    if (!e.key.repeat) toggleFullscreen();
                    toggleKey_ = e.key.keysym.sym;  // its release is not a key press for the game
                    break;
                }
                onKeyDown(e.key);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == SDL_GetWindowID(window_)) open = onWindowEvent(e.window.event) && open;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    touching_ = true;
                    Director::instance().touchBegan(toCanvas(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (touching_) Director::instance().touchMoved(toCanvas(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                    touching_ = false;
                    Director::instance().touchEnded(toCanvas(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYUP:
                if (toggleKey_ && e.key.keysym.sym == toggleKey_) {
                    toggleKey_ = 0;
                    break;
                }
                if (momentFor(keyCodeFor(e.key.keysym.sym)) == KeyMoment::Release)
                    Director::instance().keyReleased(keyCodeFor(e.key.keysym.sym));
                break;
            default: controllers_.handle(e); break;  // game controllers
            }
        }
        controllers_.update();  // game controllers: read, and repeats sent
        if (canvas_) canvas_->settle();
        returnToPlace();
        if (reshowDue_ && open) reshow();
        return open;
    }

    void present() override {
        if (canvas_) canvas_->present();
        else renderer_->present();
    }

    void waitForEvents(double seconds) override {
        if (controllers_.wait(seconds)) return;  // game controllers: read while waiting
        // A copy owed to the window is made when the compositor hands a
        // buffer back.
        if (canvas_ && canvas_->retrySoon()) seconds = seconds < 0 ? kOwedCopyWait : std::min(seconds, kOwedCopyWait);
        if (seconds < 0) {
            SDL_WaitEvent(nullptr);
            return;
        }
        // Whole milliseconds, rounded up: waking early only costs a turn.
        int ms = int(std::ceil(std::min(seconds, 3600.0) * 1000));
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
    }

    void wake() override { wakeEventLoop(); }

    // The last picture again, letterboxed for the window's size now,
    // without stepping the game.
    void reshow() {
        if (canvas_) {
            canvas_->showWhole();
        } else if (!renderer_->showKept()) {
            Director::instance().drawFrame();
            renderer_->present();
        }
    }

    // The window manager is told with every change of mode: SDL only
    // passes a minimum to a resizable window that is not full screen, and
    // making a GL renderer may replace the X window and its hints.
    void applyMinimumSize() {
        if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
            SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    }

private:
    SdlRenderer& drawer() const { return canvas_ ? canvas_->renderer() : *renderer_; }

    // SDL's renderer already maps mouse positions through the letterbox
    // into canvas points; only the vertical direction differs.
    Vec2 toCanvas(int x, int y) const {
        if (canvas_) return canvas_->toCanvas(x, y);
        return {float(x), frameSize().height - float(y)};
    }

    static void wakeEventLoop() {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }

    void onKeyDown(const SDL_KeyboardEvent& key) {
        const int code = keyCodeFor(key.keysym.sym);
        const KeyMoment moment = momentFor(code);
        if (moment == KeyMoment::PressAndRepeat || (moment == KeyMoment::Press && !key.repeat))
            Director::instance().keyReleased(code);
    }

    static bool isFullscreenToggle(const SDL_Keysym& key) {
        bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
        return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT));
    }

    // Full screen keeps the canvas: the letterbox grows around it.
    void toggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) {
            SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
            position(windowedX_, windowedY_);
        }
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // SDL now takes the window for the screen's size; where no window
        // manager will make it so, the window covers the screen itself, or
        // stays as it is, with a layout for the size it really has.
        if (!full && !windowManagerDoesFullscreen(window_) && !coverDisplay()) {
            SDL_SetWindowFullscreen(window_, 0);
            full = true;
        }
        // With no window manager to restore it, the window would keep the
        // screen's size; with one, this asks for what it restores anyway.
        if (full && windowedW_ > 0 && windowedH_ > 0) {
            SDL_SetWindowSize(window_, windowedW_, windowedH_);
            // Some window managers restore the place SDL moved the window
            // to for full screen: once the window is back, it goes back.
            placeTries_ = 0;
            nextPlaceCheck_ = 0;
            placeUntil_ = SDL_GetTicks64() + kPlaceForMs;  // looked after from the next pollEvents on
        }
        applyMinimumSize();
        // Without a window manager no size event may follow the change.
        reshowDue_ = true;
        Director::instance().invalidateFrame();
    }

    // Moves the window back to its place before full screen, once its size
    // is back, and keeps it there for a moment: a window manager may restore
    // a place of its own after the move. Some put the window's corner, not
    // its inside, where asked: what a move misses by, the next corrects.
    void returnToPlace() {
        const Uint64 now = SDL_GetTicks64();
        if (now > placeUntil_) {  // also when nothing is to be done
            placeUntil_ = 0;
            return;
        }
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) || w != windowedW_ || h != windowedH_) return;
        if (now < nextPlaceCheck_ || placeTries_ >= kPlaceTries) return;
        nextPlaceCheck_ = now + kPlaceCheckMs;
        position(x, y);
        if (x == windowedX_ && y == windowedY_) return;
        if (placeTries_++ == 0) {
            askedX_ = windowedX_;
            askedY_ = windowedY_;
        } else {
            askedX_ += windowedX_ - x;
            askedY_ += windowedY_ - y;
        }
        if (!moveWindowTo(window_, askedX_, askedY_)) SDL_SetWindowPosition(window_, askedX_, askedY_);
    }

    void position(int& x, int& y) const {
        if (!rootPosition(window_, x, y)) SDL_GetWindowPosition(window_, &x, &y);
    }

    bool coverDisplay() {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window_);
        return display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && coverBounds(window_, bounds);
    }

    bool onWindowEvent(Uint8 event) {
        switch (event) {
        case SDL_WINDOWEVENT_CLOSE: return false;
        // The window system may have thrown the pixels away.
        case SDL_WINDOWEVENT_EXPOSED: reshowDue_ = true; break;
        case SDL_WINDOWEVENT_MOVED: reshowDue_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            reshowDue_ = true;
            // A canvas kept at the old size is shown scaled until then.
            Director::instance().invalidateFrame();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: setPaused(true, focusLost_); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            setPaused(false, focusLost_);
            reshowDue_ = true;
            break;
        // Another window in front pauses the game just as minimising does.
        case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(minimized_, true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(minimized_, false); break;
        default: break;
        }
        return true;
    }

    // Background once when the first of the two reasons starts, foreground
    // once when the last one ends.
    void setPaused(bool minimized, bool focusLost) {
        bool was = minimized_ || focusLost_;
        minimized_ = minimized;
        focusLost_ = focusLost;
        bool now = minimized_ || focusLost_;
        if (now && !was && onBackground_) onBackground_();
        if (!now && was && onForeground_) onForeground_();
    }

    static inline int liveViews = 0;
    SDL_Window* window_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<WindowCanvas> canvas_;
    std::function<void()> onBackground_, onForeground_;
    bool minimized_ = false, focusLost_ = false, touching_ = false, reshowDue_ = false;
    static constexpr double kOwedCopyWait = 0.008;
    static constexpr int kPlaceTries = 4;
    static constexpr Uint64 kPlaceForMs = 3000, kPlaceCheckMs = 150;
    int placeTries_ = 0, askedX_ = 0, askedY_ = 0;
    Uint64 placeUntil_ = 0, nextPlaceCheck_ = 0;  // while returning to the place before full screen
    SDL_Keycode toggleKey_ = 0;
    int windowedW_ = 0, windowedH_ = 0, windowedX_ = 0, windowedY_ = 0;  // before full screen
    GameControllers controllers_;  // game controllers: opened with the window, closed with it
};

// The largest 9:16 canvas inside w x h: the game is laid out for that shape,
// whatever the window's.
void nineBySixteenInside(int& w, int& h) {
    if (int64_t(w) * 16 > int64_t(h) * 9)
        w = int(std::lround(h * 9.0 / 16.0));
    else
        h = int(std::lround(w * 16.0 / 9.0));
}

// The largest 9:16 canvas that fits about 85% of the usable screen.
void fitCanvas(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        w = 540;
        h = 960;
        return;
    }
    double maxW = usable.w * 0.85, maxH = usable.h * 0.85;
    if (maxW * 16.0 > maxH * 9.0) {
        h = int(maxH);
        w = int(std::lround(h * 9.0 / 16.0));
    } else {
        w = int(maxW);
        h = int(std::lround(w * 16.0 / 9.0));
    }
    w = std::max(w, 90);
    h = std::max(h, 160);
}

SDL_Renderer* createRenderer(SDL_Window* window, bool vsync) {
    Uint32 wantVsync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | wantVsync)) return r;
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, wantVsync)) return r;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Whether this machine has a GPU a GL renderer could use at all.
bool hasRenderNode() {
    glob_t found{};
    const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

// A task bar's picture of the game; a broken one leaves the window without.
void setIcon(SDL_Window* window, const WindowConfig& config) {
    if (!config.iconPng || config.iconPngSize == 0) return;
    std::optional<Image> icon = decodeImage(config.iconPng, config.iconPngSize);
    if (!icon || icon->empty()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

enum class Choice { Memory, Renderer, AskTheRenderer };

// Decided before any renderer is made where that is possible: a GL context
// costs start-up time, memory and a driver's threads even when it is only
// asked what it is and destroyed.
Choice chooseDrawing(const WindowConfig& config) {
    switch (config.drawing) {
    case WindowConfig::Drawing::Renderer: return Choice::Renderer;
    case WindowConfig::Drawing::Memory: return Choice::Memory;
    case WindowConfig::Drawing::Automatic: break;
    }
    // SDL's software renderer is what draws in memory: asked for, it gets
    // the same path (on the window itself it would fetch a GL texture to
    // stand in for the window's pixels, and redraw everything each frame).
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen) return SDL_strcasecmp(chosen, "software") == 0 ? Choice::Memory : Choice::Renderer;
    return hasRenderNode() ? Choice::AskTheRenderer : Choice::Memory;
}

}  // namespace

std::unique_ptr<View> makeWindowView(const WindowConfig& config) {
    int w = config.width, h = config.height;
    if (w <= 0 || h <= 0) fitCanvas(w, h);
    // The window is what was asked for (at least the minimum); the canvas
    // is the 9:16 part of it, letterboxed.
    const int windowW = std::max(w, kMinWindowWidth), windowH = std::max(h, kMinWindowHeight);
    w = windowW;
    h = windowH;
    nineBySixteenInside(w, h);
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxImagePixels) return nullptr;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          windowW, windowH, flags);
    if (!window) return nullptr;
    setIcon(window, config);
    const Choice choice = chooseDrawing(config);
    SDL_Renderer* sdl = choice == Choice::Memory ? nullptr : createRenderer(window, config.vsync);
    if (choice == Choice::Memory || (sdl && choice == Choice::AskTheRenderer && rastersInSoftware(sdl))) {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (auto canvas = WindowCanvas::create(window, w, h)) {
            auto view = std::make_unique<WindowView>(window, nullptr, std::move(canvas), config);
            view->applyMinimumSize();
            return view;
        }
        sdl = createRenderer(window, config.vsync);
    }
    if (!sdl) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_RenderSetLogicalSize(sdl, w, h);
    auto renderer = std::make_unique<SdlRenderer>(sdl, Size(float(w), float(h)), true);
    auto view = std::make_unique<WindowView>(window, std::move(renderer), nullptr, config);
    view->applyMinimumSize();
    return view;
}

}  // namespace engine::backend
