// One scheduler entry of a node (private to the engine).
#pragma once

#include <cstdint>
#include <string>

#include "engine/node.h"

namespace engine {

struct Node::Timer {
    std::string key;
    TimerFn fn;
    float interval = 0;  // the delay of a run-once entry
    bool once = false;
    bool cancelled = false;
    double elapsed = 0;
    uint64_t startedInStep = 0;
};

}  // namespace engine
