// The in-memory canvas of a window and its copies to the window's surface.
#include "window_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/director.h"

namespace engine::backend {

// Answers false whenever the driver cannot be identified, so an unknown renderer stays in use
// rather than being replaced by a memory canvas.
bool rastersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    // Six characters are compared so that "opengles2" passes as well as "opengl"; other drivers
    // have no GL string to ask for.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The GL renderer leaves its context current.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

std::unique_ptr<WindowCanvas> WindowCanvas::create(SDL_Window* window, int width, int height) {
    // The window's own pixels, not a GL texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto buffers = WaylandBuffers::create(window);
    Uint32 format = SDL_PIXELFORMAT_RGB888;  // what the Wayland buffers hold
    if (!buffers) {
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        if (!shown) return nullptr;
        format = shown->format->format;
    }
    // The window's pixel format, so copies are plain row copies.
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!canvas) return nullptr;
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(canvas);
    if (!sdl) {
        SDL_FreeSurface(canvas);
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(sdl, Size(float(width), float(height)), false);
    if (buffers) buffers->giveBackGl();
    return std::unique_ptr<WindowCanvas>(new WindowCanvas(window, canvas, std::move(renderer), std::move(buffers)));
}

WindowCanvas::WindowCanvas(SDL_Window* window, SDL_Surface* canvas, std::unique_ptr<SdlRenderer> renderer,
                           std::unique_ptr<WaylandBuffers> buffers)
    : window_(window), canvas_(canvas), renderer_(std::move(renderer)), buffers_(std::move(buffers)) {}

SDL_Surface* WindowCanvas::target() { return buffers_ ? buffers_->next() : SDL_GetWindowSurface(window_); }

void WindowCanvas::update(const SDL_Rect* rects, int count) {
    if (buffers_) buffers_->show(rects, count);
    else if (count > 0) SDL_UpdateWindowSurfaceRects(window_, rects, count);
    else SDL_UpdateWindowSurface(window_);
}

void WindowCanvas::settle() {
    if (!buffers_) return;
    buffers_->settle();
    const Owed owed = owed_;
    owed_ = Owed::Nothing;
    if (owed == Owed::Whole) showWhole();
    else if (owed == Owed::Frame) present();
    if (owed_ == Owed::Nothing) owedSince_ = 0;
}

bool WindowCanvas::retrySoon() {
    if (owed_ == Owed::Nothing) return false;
    const Uint64 now = SDL_GetTicks64();
    if (owedSince_ == 0) owedSince_ = now;
    // A compositor that keeps both buffers (its window hidden, say) hands
    // one back with an event that wakes the loop anyway.
    return now - owedSince_ < kRetryForMs;
}

WindowCanvas::~WindowCanvas() {
    renderer_.reset();  // it draws into the canvas: it goes first
    SDL_FreeSurface(canvas_);
}

// A 540 x 960 canvas in an 800 x 480 window gets scale min(1.48, 0.5) = 0.5, so 270 x 480 at (265,
// 0). Sides are at least 1 because toCanvas() divides by them.
SDL_Rect WindowCanvas::shownAt(int w, int h) const {
    double scale = std::min(double(w) / canvas_->w, double(h) / canvas_->h);
    int sw = std::max(1, int(std::lround(canvas_->w * scale))), sh = std::max(1, int(std::lround(canvas_->h * scale)));
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

// Works from the window's size, not the surface's, because mouse positions come in window
// coordinates and the two differ on high-density screens. In that 800 x 480 window, (400, 120)
// becomes (270, 720). Points on the bars land outside the canvas.
Vec2 WindowCanvas::toCanvas(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_Rect at = shownAt(w, h);
    float cx = float(x - at.x) * float(canvas_->w) / float(at.w);
    float cy = float(y - at.y) * float(canvas_->h) / float(at.h);
    return {cx, float(canvas_->h) - cy};
}

void WindowCanvas::showWhole() {
    SDL_Surface* shown = target();
    if (!shown) {
        if (buffers_) owed_ = Owed::Whole;
        return;
    }
    // What the window holds now is the newest frame, whole.
    copied_ = Director::instance().framesDrawn();
    copiedW_ = shown->w;
    copiedH_ = shown->h;
    copyWhole(shown);
}

void WindowCanvas::copyWhole(SDL_Surface* shown) {
    const Uint32 black = SDL_MapRGB(shown->format, 0, 0, 0);
    SDL_Rect at = shownAt(shown->w, shown->h);
    if (at.w != canvas_->w || at.h != canvas_->h) {
        // A window of another scale: the whole canvas, scaled into the letterbox.
        SDL_FillRect(shown, nullptr, black);
        SDL_BlitScaled(canvas_, nullptr, shown, &at);
    } else {
        if (at.x > 0 || at.y > 0) SDL_FillRect(shown, nullptr, black);  // the bars
        SDL_BlitSurface(canvas_, nullptr, shown, &at);
    }
    update(nullptr, 0);
}

void WindowCanvas::present() {
    const Director& director = Director::instance();
    const uint64_t frame = director.framesDrawn();
    if (frame == copied_) return;
    SDL_Surface* shown = target();
    if (!shown) {
        // Copied when the compositor gives a buffer back; more frames
        // drawn by then make it a whole copy.
        if (buffers_ && owed_ == Owed::Nothing) owed_ = Owed::Frame;
        return;
    }
    const bool follows = frame == copied_ + 1 && shown->w == copiedW_ && shown->h == copiedH_;
    copied_ = frame;
    copiedW_ = shown->w;
    copiedH_ = shown->h;
    SDL_Rect at = shownAt(shown->w, shown->h);
    const auto& areas = director.repaintedAreas();
    if (!follows || areas.empty() || at.w != canvas_->w || at.h != canvas_->h) {
        copyWhole(shown);
        return;
    }
    rects_.clear();
    for (const Rect& area : areas) {
        SDL_Rect r{int(std::floor(area.minX())), int(std::floor(float(canvas_->h) - area.maxY())),
                   int(std::ceil(area.size.width)), int(std::ceil(area.size.height))};
        SDL_Rect to{r.x + at.x, r.y + at.y, r.w, r.h};
        SDL_BlitSurface(canvas_, &r, shown, &to);
        rects_.push_back(to);
    }
    update(rects_.data(), int(rects_.size()));
}

}  // namespace engine::backend
