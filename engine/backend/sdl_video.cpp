// Start and stop of SDL's video and event subsystems, and the clipboard
// they hold.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/services.h"
#include "engine_backend/backend.h"

namespace engine::backend {

namespace {
bool videoUp = false;
}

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

bool initDisplayVideo() {
    if (videoUp) return true;
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) return initVideo(false);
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
    bool up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    videoUp = up;
    return up;
}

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
