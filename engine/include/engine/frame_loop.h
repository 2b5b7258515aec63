// The platform's frame loop, for any backend: steps the director by the
// wall time that passed, presents only new pictures, never starts frames
// closer together than the animation interval (whatever a driver's vsync
// claims), and while nothing moves sleeps until the next timer, input or
// posted task instead of waking every frame.
#pragma once

#include <cstdint>

#include "engine/director.h"

namespace engine {

// Wall time for the loop; tests give it a fake one.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual double now() = 0;  // seconds, monotonic
    virtual void sleepUntil(double seconds) = 0;
};
// The steady clock and a real sleep.
LoopClock& systemLoopClock();

class FrameLoop {
public:
    // Runs the director's view; both must outlive the loop.
    explicit FrameLoop(LoopClock& clock = systemLoopClock());
    // Feeds input, steps the director and presents what it drew. False
    // once the window closed or the director was asked to end.
    bool turn();
    // Blocks until the next turn is due: the next frame time while
    // anything moves; otherwise the next timer, input or posted task (but
    // no earlier than the next frame time); with the director stopped
    // (minimised), until a window event; not at all once it started again.
    void wait();
    uint64_t presents() const { return presents_; }

private:
    LoopClock& clock_;
    double lastStep_ = -1, nextFrame_ = -1, planned_ = 0;
    uint64_t shown_ = 0, presents_ = 0;
};

}  // namespace engine
