// Checks for programmer errors that stay on in release builds: a broken
// scene graph is worse than a stop with a message that says how to fix the call.
#pragma once

namespace engine {
[[noreturn]] void checkFailed(const char* message, const char* file, int line);
}

#define ENGINE_CHECK(condition, message) \
    ((condition) ? (void)0 : ::engine::checkFailed(message, __FILE__, __LINE__))
