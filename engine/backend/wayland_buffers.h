// A window's pixels on Wayland, where SDL keeps no framebuffer of its own
// (it would stand a GL texture in, and make a GL context for it): two
// shared-memory buffers the compositor reads, each drawn into only once the
// compositor has handed it back. Private to the engine; on other video
// drivers create() gives nothing.
#pragma once

#include <SDL.h>

#include <memory>

namespace engine::backend {

class WaylandBuffers {
public:
    // Null when the window is not a Wayland one, or its compositor offers
    // no shared memory.
    static std::unique_ptr<WaylandBuffers> create(SDL_Window* window);
    ~WaylandBuffers();
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;

    // The picture to draw the next frame into, at the window's size in
    // pixels, already holding the picture shown last (so only what changed
    // needs drawing); null while the compositor still holds both buffers.
    SDL_Surface* next();
    // Hands next()'s picture to the compositor, told that only rects
    // changed (buffer pixels; none: all of it).
    void show(const SDL_Rect* rects, int count);
    // Takes in what the compositor has sent back without waiting.
    void settle();
    // SDL's Wayland windows load and start EGL, and with it a GL driver
    // (tens of megabytes of a software one), for a context a window drawn
    // from memory never makes: given back once nothing else will need it.
    void giveBackGl();

    struct Buffer;
    struct Wayland;

private:
    WaylandBuffers(std::unique_ptr<Wayland> wayland);
    std::unique_ptr<Wayland> wl_;
};

// True when window is a Wayland window whose connection to the compositor
// has broken (the compositor went away).
bool waylandConnectionBroken(SDL_Window* window);

}  // namespace engine::backend
