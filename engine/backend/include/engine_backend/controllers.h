// What tests and tools may know of the window's game controllers (no SDL
// type here): the clock their stick repeats run on, and how many are open.
#pragma once

#include <functional>

namespace engine::backend {

// Seconds on a clock that never goes back; empty restores the steady clock.
// Tests pass their virtual time.
void setGameControllerClock(std::function<double()> now);
// Game controllers the open windows are listening to.
int openGameControllerCount();

}  // namespace engine::backend
