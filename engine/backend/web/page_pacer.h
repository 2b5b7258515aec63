// The page's frame pacing, apart from the browser so a test can drive it on
// a fake clock: each turn feeds the input, steps the director when a step
// is due, and says how long the page may sleep before the next turn. The
// page (frame_loop.cpp) runs turns on animation frames while they are
// asked for, on a timer while the next change is further off, and on a
// wake (input, visibility, a finished fetch, a sound's end) otherwise.
// Private to the engine library.
#pragma once

#include <cstdint>

namespace engine::backend::web {

class PagePacer {
public:
    // One turn at `now` (the page's clock, seconds). Returns the seconds
    // until the next turn is needed: 0 for the next animation frame, more
    // for a timer, infinity for nothing but a wake.
    double turn(double now);
    // Steps so far; frames drawn grow only when a step changed the picture.
    uint64_t steps() const { return steps_; }

    // Animation frames come a little early or late; a timer due within this
    // is stepped now rather than a whole frame later.
    static constexpr double kFrameSlack = 0.004;
    // Lateness past a planned step (a busy page, a debugger) is not game time.
    static constexpr double kLongestStall = 0.1;

private:
    double lastStep_ = 0, waited_ = 0;
    bool stepped_ = false;
    uint64_t steps_ = 0;
};

}  // namespace engine::backend::web
