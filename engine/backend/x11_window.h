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

}  // namespace engine::backend
