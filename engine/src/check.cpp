// Reporting of failed programmer-error checks.
#include "engine/check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void checkFailed(const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, message);
    std::abort();
}

}  // namespace engine
