// SDL's game controllers for a window's event loop: every device SDL has a
// mapping for (its own database, and SDL_GAMECONTROLLERCONFIG or
// SDL_GAMECONTROLLERCONFIG_FILE as SDL reads them at start), followed as
// they come and go, as the keys engine/gamepad.h makes of them.
#pragma once

#include <SDL.h>

#include <map>
#include <set>
#include <thread>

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

    // One event of the window's queue; others than a controller's do nothing.
    void handle(const SDL_Event& e);
    // Reads the devices and sends what is due (a push, a repeat). Once
    // per poll of the window's events, after the queue is empty.
    void update();
    // The window's wait for events (`seconds`, < 0: no limit), reading the
    // devices meanwhile; ends early for an event, a key the pads sent, or a
    // repeat that is due. False when it did not wait (no controller
    // subsystem): the window waits as before.
    bool wait(double seconds);

private:
    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    void readDevices();

    // A device node appearing in /dev/input wakes the window, so no timer
    // has to ask SDL whether a controller was plugged in.
    void watchForDevices();
    void stopWatching();

    bool up_ = false;
    int inotify_ = -1, stop_[2] = {-1, -1};
    std::thread watcher_;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    std::set<SDL_JoystickID> sticksMoved_;
    GamepadKeys keys_;
};

}  // namespace engine::backend
