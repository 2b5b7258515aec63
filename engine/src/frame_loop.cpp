// The frame loop's pacing: a beat of one animation interval while anything
// moves, and sleep until something can happen while nothing does.
#include "engine/frame_loop.h"

#include "engine/services.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace engine {

namespace {

// Lateness past the planned wake-up (a dragged window, a debugger, a
// suspended machine) is not game time: the game does not leap forward.
constexpr double kMaxLate = 0.1;

class SteadyLoopClock : public LoopClock {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleepUntil(double seconds) override {
        double left = seconds - now();
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
};

}  // namespace

LoopClock& systemLoopClock() {
    static SteadyLoopClock clock;
    return clock;
}

FrameLoop::FrameLoop(LoopClock& clock) : clock_(clock) {}

bool FrameLoop::turn() {
    Director& director = Director::instance();
    if (!director.getView() || director.isEndRequested()) return false;
    if (director.isAnimating()) {
        const double now = clock_.now();
        const double interval = std::clamp(director.getAnimationInterval(), 0.001, 1.0);
        const double dt = lastStep_ < 0 ? 0 : std::clamp(now - lastStep_, 0.0, planned_ + kMaxLate);
        lastStep_ = now;
        // Keep the beat, unless this frame is a whole interval late: then
        // start it again rather than rush to catch up.
        if (nextFrame_ < 0 || now - nextFrame_ >= interval) nextFrame_ = now;
        nextFrame_ += interval;
        planned_ = interval;
        director.step(dt);
        if (director.framesDrawn() != shown_ && director.getView()) {
            shown_ = director.framesDrawn();
            director.getView()->present();
            ++presents_;
        }
    } else {
        // Stopped (minimised): the game clock starts again on return.
        lastStep_ = nextFrame_ = -1;
    }
    Audio::instance().settle();
    // Input lands after the step, at the moment the game has reached; the
    // next step, one frame on, shows what it did.
    View* view = director.getView();
    return view && view->pollEvents() && !director.isEndRequested();
}

void FrameLoop::wait() {
    Director& director = Director::instance();
    View* view = director.getView();
    if (!view) return;
    // Started again by the last turn's events (focus back, restored), it
    // waits no longer than anything due: not for the next input.
    if (!director.isAnimating()) {
        view->waitForEvents(-1);
        return;
    }
    const double due = director.secondsUntilNextStep();
    if (due > 0) {
        const double wakeAt = std::max(nextFrame_, lastStep_ + due);
        planned_ = wakeAt - lastStep_;
        view->waitForEvents(std::isinf(wakeAt) ? -1 : std::max(0.0, wakeAt - clock_.now()));
    }
    // However early a present or an event returned, no frame comes sooner.
    clock_.sleepUntil(nextFrame_);
}

}  // namespace engine
