// Start and stop of SDL's video and event subsystems.
#include <SDL.h>

#include <cstdlib>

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

void shutdownVideo() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}

}  // namespace engine::backend
