// A window's frames drawn by SDL's software renderer into memory, with only
// the changed parts copied to the window's surface. Where SDL's renderer
// would rasterize in software anyway (a GL without a GPU), this spares it
// redrawing and sending every pixel of every frame. Private to the engine.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "sdl_renderer.h"
#include "wayland_buffers.h"

namespace engine::backend {

// True when SDL's renderer draws with the CPU: its software renderer, or a
// GL whose driver is a software rasterizer.
bool rastersInSoftware(SDL_Renderer* renderer);

class WindowCanvas {
public:
    // Null when the window has no surface to copy to.
    static std::unique_ptr<WindowCanvas> create(SDL_Window* window, int width, int height);
    ~WindowCanvas();
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;

    SdlRenderer& renderer() { return *renderer_; }
    // Copies the director's newest frame to the window: only the areas it
    // repainted when it follows the frame copied before, at the same size.
    void present();
    // Copies the whole canvas again, letterboxed for the window's size now
    // (the window system threw its pixels away, or resized it).
    void showWhole();
    // A point in window coordinates, on the letterboxed canvas (y up).
    Vec2 toCanvas(int x, int y) const;
    // A copy the window could not take yet (the compositor still held its
    // buffers) is made once it can.
    void settle();
    // Whether the loop should wake soon to make that copy: SDL may read the
    // compositor's word that a buffer is back without waking for it.
    bool retrySoon();

private:
    WindowCanvas(SDL_Window* window, SDL_Surface* canvas, std::unique_ptr<SdlRenderer> renderer,
                 std::unique_ptr<WaylandBuffers> buffers);
    // The window's pixels to copy to, and the copy shown (rects: the parts
    // changed; none: all).
    SDL_Surface* target();
    void update(const SDL_Rect* rects, int count);
    // Where the canvas is shown in a w x h window: the largest rectangle
    // of its shape, centred.
    SDL_Rect shownAt(int w, int h) const;
    void copyWhole(SDL_Surface* shown);

    SDL_Window* window_;
    SDL_Surface* canvas_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<WaylandBuffers> buffers_;  // on Wayland, in place of SDL's window surface
    enum class Owed { Nothing, Frame, Whole } owed_ = Owed::Nothing;
    Uint64 owedSince_ = 0;
    static constexpr Uint64 kRetryForMs = 1000;
    uint64_t copied_ = 0;  // the director's frame last copied
    int copiedW_ = 0, copiedH_ = 0;
    std::vector<SDL_Rect> rects_;
};

}  // namespace engine::backend
