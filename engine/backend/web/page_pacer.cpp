// When the page steps the director and how long it may sleep in between:
// the desktop FrameLoop's rules on the browser's terms.
#include "page_pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/director.h"

namespace engine::backend::web {

double PagePacer::turn(double now) {
    constexpr double kForever = std::numeric_limits<double>::infinity();
    auto& director = Director::instance();
    View* view = director.getView();
    if (!view || !director.isAnimating()) {
        // Stopped (hidden, or the picture lost): game time stops too, and the
        // start that ends it wakes the loop.
        stepped_ = false;
        return kForever;
    }
    view->pollEvents();
    const double interval = std::clamp(director.getAnimationInterval(), 0.001, 1.0);
    double due = director.secondsUntilNextStep();
    const double since = now - lastStep_;
    // No step sooner than the frame interval, however fast the display.
    if (stepped_ && since + kFrameSlack < std::max(due, interval)) {
        // Nothing can change yet: the step that follows covers the whole wait.
        waited_ = std::isinf(due) ? 0 : due;
        return due - since;
    }
    const double dt = stepped_ ? std::min(std::max(since, 0.0), std::max(interval, waited_) + kLongestStall) : 0;
    lastStep_ = now;
    stepped_ = true;
    waited_ = 0;
    ++steps_;
    director.step(dt);
    due = director.secondsUntilNextStep();
    // Sooner than a frame from now is the next animation frame; a timer
    // that comes due then is stepped by the turn that frame brings.
    if (!(due > interval)) return 0;
    waited_ = std::isinf(due) ? 0 : due;
    return due;
}

}  // namespace engine::backend::web
