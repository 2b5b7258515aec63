// SDL game controllers as the keyboard's arrows, Enter and back key.
#include "game_controllers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "engine_backend/controllers.h"

namespace engine::backend {

namespace {

std::function<double()>& clockOverride() {
    static std::function<double()> now;
    return now;
}

double nowSeconds() {
    if (clockOverride()) return clockOverride()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int openCount = 0;

// While a controller is open the devices are read this often, and the
// loop wakes only when they report something the game takes.
constexpr double kPollEvery = 1.0 / 60;
// Without one, and without a watch on /dev/input, this often to notice one
// plugged in.
constexpr double kHotplugEvery = 1.0;
constexpr double kForever = std::numeric_limits<double>::infinity();

std::optional<PadButton> padButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return std::nullopt;
    }
}

float unit(Sint16 value) { return std::max(-1.0f, float(value) / 32767.0f); }

}  // namespace

void setGameControllerClock(std::function<double()> now) { clockOverride() = std::move(now); }

int openGameControllerCount() { return openCount; }

GameControllers::GameControllers() {
    // Left to SDL, any joystick makes every wait for events poll each
    // millisecond; update() and wait() read the devices instead.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!up_) return;
    // SDL also announces these as added; open() takes each once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
    watchForDevices();
}

void GameControllers::watchForDevices() {
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) return;
    // Without /dev/input (no input devices yet), its creation in /dev.
    const uint32_t changes = IN_CREATE | IN_ATTRIB | IN_DELETE;
    const bool watching = inotify_add_watch(inotify_, "/dev/input", changes) >= 0 ||
                          inotify_add_watch(inotify_, "/dev", IN_CREATE) >= 0;
    if (!watching || pipe2(stop_, O_CLOEXEC) != 0) {
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    watcher_ = std::thread([this, changes] {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            char buffer[4096];
            while (read(inotify_, buffer, sizeof buffer) > 0) {
            }
            inotify_add_watch(inotify_, "/dev/input", changes);  // once it exists; the same watch again otherwise
            // The window's loop asks SDL, which finds the new device.
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        }
    });
}

void GameControllers::stopWatching() {
    if (watcher_.joinable()) {
        const char byte = 0;
        ssize_t ignored = write(stop_[1], &byte, 1);
        (void)ignored;
        watcher_.join();
    }
    for (int fd : {inotify_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
    inotify_ = stop_[0] = stop_[1] = -1;
}

GameControllers::~GameControllers() {
    if (!up_) return;
    stopWatching();
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
    openCount -= int(open_.size());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllers::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || open_.count(id)) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        open_[id] = controller;
        ++openCount;
    }
}

void GameControllers::close(SDL_JoystickID id) {
    auto it = open_.find(id);
    if (it == open_.end()) return;
    SDL_GameControllerClose(it->second);
    open_.erase(it);
    --openCount;
    keys_.removed(id);
}

void GameControllers::handle(const SDL_Event& e) {
    if (!up_) return;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!open_.count(e.cbutton.which)) return;
        if (auto button = padButton(e.cbutton.button))
            keys_.button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN, nowSeconds());
        return;
    case SDL_CONTROLLERAXISMOTION:
        // Both axes are read together once the queue is empty.
        if (open_.count(e.caxis.which) &&
            (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
            sticksMoved_.insert(e.caxis.which);
        return;
    default: return;
    }
}

void GameControllers::readDevices() {
    SDL_GameControllerUpdate();
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE)) > 0)
        for (int i = 0; i < n; ++i) handle(events[i]);
    // The same input as joystick events: nobody reads them, and left in the
    // queue they would end the next wait for nothing.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

void GameControllers::update() {
    if (!up_) return;
    readDevices();
    // SDL sends a window without the focus no presses but every release
    // and return to the centre, so what the events said is what is held.
    const double now = nowSeconds();
    for (SDL_JoystickID id : sticksMoved_)
        if (auto it = open_.find(id); it != open_.end())
            keys_.stick(id, unit(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX)),
                        unit(SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY)), now);
    sticksMoved_.clear();
    keys_.update(now);
}

bool GameControllers::wait(double seconds) {
    if (!up_) return false;
    // In real milliseconds from here: the repeat's deadline on the
    // controllers' clock is only read once.
    const Uint64 start = SDL_GetTicks64();
    const double repeatIn = keys_.nextDue() - nowSeconds();
    const double limit = std::min(seconds < 0 ? kForever : seconds, repeatIn);
    for (;;) {
        const double left = limit - double(SDL_GetTicks64() - start) / 1000.0;
        if (left <= 0) return true;
        // Polled at its rate while a controller is open; without one, now
        // and then, to notice one plugged in, unless /dev/input is watched.
        const bool watched = watcher_.joinable();
        const double slice = std::min(left, open_.empty() ? (watched ? kForever : kHotplugEvery) : kPollEvery);
        if (std::isinf(slice)) {
            SDL_WaitEvent(nullptr);
            return true;
        }
        if (SDL_WaitEventTimeout(nullptr, std::max(1, int(std::ceil(std::min(slice, 3600.0) * 1000))))) return true;
        const uint64_t sent = keys_.keysSent();
        update();
        // A key went to the game: its step is due now.
        if (keys_.keysSent() != sent) return true;
    }
}

}  // namespace engine::backend
