// What SDL does not tell about an X11 window: whether a window manager
// will make it full screen, and covering the screen when none will.
// Private to the engine; on other video drivers every call is a no-op.
#pragma once

#include <SDL.h>

namespace engine::backend {

// False only on X11 when no running window manager says it supports
// _NET_WM_STATE_FULLSCREEN: a request for full screen then goes unheard.
bool windowManagerDoesFullscreen(SDL_Window* window);
// Moves and sizes the X window itself over bounds, on top; false when it
// is not an X11 window.
bool coverBounds(SDL_Window* window, const SDL_Rect& bounds);

// The window's inside on the root, as the X server has it now (SDL's own
// idea lags behind, and takes what it asked for as done); false when it is
// not an X11 window.
bool rootPosition(SDL_Window* window, int& x, int& y);
// Asks for the window at x, y, as a window manager takes such a request
// (some place the frame's corner there); false when it is not an X11 window.
bool moveWindowTo(SDL_Window* window, int x, int y);

}  // namespace engine::backend
