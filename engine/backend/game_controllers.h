// SDL's game controllers for a window's event loop: every device SDL has a
// mapping for (its own database, and SDL_GAMECONTROLLERCONFIG or
// SDL_GAMECONTROLLERCONFIG_FILE as SDL reads them at start), followed as
// they come and go, as the keys engine/gamepad.h makes of them.
#pragma once

#include <SDL.h>

#include <map>
#include <set>

#include "engine/gamepad.h"

namespace engine::backend {

class GameControllers {
public:
    // Starts SDL's game controller subsystem (once per process) and opens
    // the controllers already there. Without the subsystem it does nothing.
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // One event of the window's queue; false when no controller's.
    bool handle(const SDL_Event& e);
    // Sends the stick and D-pad repeats that are due. Once per poll.
    void update();
    // A wait of `seconds` (< 0: no limit) cut short where a repeat is due.
    double limitWait(double seconds) const;

private:
    void open(int deviceIndex);
    void close(SDL_JoystickID id);

    bool up_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    std::set<SDL_JoystickID> sticksMoved_;
    GamepadKeys keys_;
};

}  // namespace engine::backend
