// Starting the desktop's helper programs (xdg-open, notify-send, systemctl)
// with an argument list, never through a shell. Private to the platform library.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH) and reaps it in the background; false
// when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv);

// Runs argv[0] (looked up on PATH) with its output discarded and waits for
// it; its exit status, or -1 when it could not be started, was killed by a
// signal or ran past `timeoutSeconds` (it is then killed). Once *cancel is
// true, the program is killed (or not started) and -1 returned.
int runProgram(const std::vector<std::string>& argv, double timeoutSeconds,
               const std::atomic<bool>* cancel = nullptr);

// The first executable file of that name in PATH, or "".
std::string findOnPath(const std::string& name);

}  // namespace platform
