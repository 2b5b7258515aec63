// Game controller input as key codes.
#include "engine/gamepad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/director.h"
#include "engine/node.h"

namespace engine {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

int keyFor(int dir) {
    static constexpr int keys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
    return keys[dir];
}

}  // namespace

GamepadKeys::GamepadKeys(KeySink sink, PadTiming timing)
    : sink_(std::move(sink)), timing_(timing), lastMove_(-kInfinity), lastTap_(-kInfinity) {}

void GamepadKeys::send(int keyCode) {
    ++sent_;
    if (sink_) sink_(keyCode);
    else Director::instance().keyReleased(keyCode);
}

bool GamepadKeys::gapPassed(double since, double now) const {
    // A repeat planned at exactly one gap after a move must not miss it by
    // a rounding error.
    return now - since >= timing_.repeatEvery - 1e-9;
}

void GamepadKeys::button(int pad, PadButton button, bool down, double now) {
    Pad& p = pads_[pad];
    switch (button) {
    case PadButton::South: tap(p.south, down, kKeyEnter, now); return;
    case PadButton::Start: tap(p.start, down, kKeyEnter, now); return;
    case PadButton::East: tap(p.east, down, kKeyBack, now); return;
    default: break;
    }
    const int dir = button == PadButton::Up ? kUp : button == PadButton::Down ? kDown
                  : button == PadButton::Left ? kLeft : kRight;
    uint64_t& pushed = p.dpadPushed[dir];
    if (down) {
        if (pushed) return;  // a second report of a press still held
        pushed = ++pushes_;
        setSource(p, kDpad, dir, true, now);
        return;
    }
    pushed = 0;
    // With two held, letting go of the later one falls back to the other
    // without a step of its own.
    int still = kNone;
    for (int d = 0; d < 4; ++d)
        if (p.dpadPushed[d] && (still == kNone || p.dpadPushed[d] > p.dpadPushed[still])) still = d;
    setSource(p, kDpad, still, false, now);
}

void GamepadKeys::stick(int pad, float x, float y, double now) {
    Pad& p = pads_[pad];
    // A broken report is the centre.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
    p.x = unit(x);
    p.y = unit(y);
    const int dir = stickDir(p);
    setSource(p, kStick, dir, dir != kNone && dir != p.stick, now);
}

int GamepadKeys::stickDir(const Pad& p) const {
    const float along[4] = {-p.y, p.y, -p.x, p.x};
    const float ax = std::fabs(p.x), ay = std::fabs(p.y);
    if (p.stick != kNone) {
        const float a = along[p.stick], across = p.stick == kUp || p.stick == kDown ? ax : ay;
        // Held until it falls back near the centre or another way takes over.
        if (a >= timing_.releaseAt && !(across >= timing_.pushAt && across > a)) return p.stick;
    }
    if (std::max(ax, ay) < timing_.pushAt) return kNone;
    if (ay >= ax) return p.y < 0 ? kUp : kDown;
    return p.x < 0 ? kLeft : kRight;
}

// The pad's direction is its latest pushed source's, or the other's while
// that one rests. A new direction that a push made moves at once.
void GamepadKeys::setSource(Pad& p, Source source, int dir, bool pushed, double now) {
    int& slot = source == kDpad ? p.dpad : p.stick;
    if (slot == dir) return;
    slot = dir;
    if (pushed) p.latest = source;
    const int latest = p.latest == kDpad ? p.dpad : p.stick;
    const int other = p.latest == kDpad ? p.stick : p.dpad;
    const int wanted = latest != kNone ? latest : other;
    if (wanted == p.dir) return;
    p.dir = wanted;
    if (wanted == kNone) return;
    p.repeatAt = now + timing_.repeatDelay;
    if (pushed) move(wanted, now);
}

void GamepadKeys::move(int dir, double now) {
    if (!gapPassed(lastMove_, now)) {
        waiting_ = dir;  // the latest push wins; update() sends it
        return;
    }
    lastMove_ = now;
    waiting_ = kNone;
    send(keyFor(dir));
}

void GamepadKeys::tap(bool& held, bool down, int keyCode, double now) {
    if (!down || held) {
        held = down;
        return;
    }
    held = true;
    if (!gapPassed(lastTap_, now)) return;
    lastTap_ = now;
    send(keyCode);
}

void GamepadKeys::removed(int pad) { pads_.erase(pad); }

void GamepadKeys::update(double now) {
    int key = kKeyOther;
    if (waiting_ != kNone && gapPassed(lastMove_, now)) {
        key = keyFor(waiting_);
        waiting_ = kNone;
        lastMove_ = now;
    }
    // One repeat per gap: the pad that has waited longest, so two pads
    // held at once take turns.
    Pad* next = nullptr;
    for (auto& [id, p] : pads_)
        if (p.dir != kNone && p.repeatAt <= now && (!next || p.repeatAt < next->repeatAt)) next = &p;
    if (next && gapPassed(lastMove_, now)) {
        key = keyFor(next->dir);
        lastMove_ = now;
        // From now: a loop that woke late does not catch up with a burst.
        next->repeatAt = now + timing_.repeatEvery;
    }
    // Sent last: a key may start anything.
    if (key != kKeyOther) send(key);
}

double GamepadKeys::nextDue() const {
    double due = waiting_ != kNone ? lastMove_ + timing_.repeatEvery : kInfinity;
    for (const auto& [id, p] : pads_)
        if (p.dir != kNone) due = std::min(due, std::max(p.repeatAt, lastMove_ + timing_.repeatEvery));
    return due;
}

}  // namespace engine
