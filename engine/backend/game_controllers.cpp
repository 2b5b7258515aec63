// SDL game controllers as the keyboard's arrows, Enter and back key.
#include "game_controllers.h"

#include <chrono>
#include <cmath>
#include <functional>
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

constexpr SDL_GameControllerButton kDpad[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                              SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

}  // namespace

void setGameControllerClock(std::function<double()> now) { clockOverride() = std::move(now); }

int openGameControllerCount() { return openCount; }

GameControllers::GameControllers() {
    up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!up_) return;
    // SDL also announces these as added; open() takes each once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

GameControllers::~GameControllers() {
    if (!up_) return;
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

bool GameControllers::handle(const SDL_Event& e) {
    if (!up_) return false;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!open_.count(e.cbutton.which)) return true;
        if (auto button = padButton(e.cbutton.button))
            keys_.button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN, nowSeconds());
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // Both axes are read together once the queue is empty.
        if (open_.count(e.caxis.which) &&
            (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
            sticksMoved_.insert(e.caxis.which);
        return true;
    default: return false;
    }
}

void GameControllers::update() {
    if (!up_ || open_.empty()) return;
    const double now = nowSeconds();
    // Before a repeat, what the pads hold now: SDL drops the events of a
    // window without the focus, a release among them, and a direction let
    // go meanwhile must not go on repeating.
    const bool resync = keys_.nextDue() <= now;
    for (auto& [id, controller] : open_) {
        if (resync)
            for (auto button : kDpad)
                keys_.button(id, *padButton(Uint8(button)), SDL_GameControllerGetButton(controller, button) != 0, now);
        if (resync || sticksMoved_.count(id))
            keys_.stick(id, unit(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX)),
                        unit(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY)), now);
    }
    sticksMoved_.clear();
    keys_.update(now);
}

double GameControllers::limitWait(double seconds) const {
    const double due = keys_.nextDue();
    if (!up_ || std::isinf(due)) return seconds;
    const double left = std::max(0.0, due - nowSeconds());
    return seconds < 0 ? left : std::min(seconds, left);
}

}  // namespace engine::backend
