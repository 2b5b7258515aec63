// Boots the real game headless for the child programs of the soak, fault
// and long-run tests, the way the desktop demo does.
#pragma once

#include <string>

namespace childboot {

// Real services on dataDir (store, text, desktop Java side), an offscreen
// view and a launched GameApp that has run its first frames. The promotion feed points at a closed local
// port so no run reaches out. False when the offscreen renderer fails.
bool boot(const std::string& dataDir);
// One frame of 1/60 s on the director.
void frame();
// Waits for the commit workers, then tears everything down.
void shutdown();

}  // namespace childboot
