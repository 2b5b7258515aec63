// Game controllers play as the keyboard does: the D-pad and the left stick
// are the arrow keys, the south button (A) and Start are Enter, the east
// button (B) is the back key. A backend (SDL's game controllers, the page's
// Gamepad API) reports what each pad does with the time it happened; this
// turns it into the key codes the director's key path already knows, so
// the focus ring, the sliders and the back buttons need nothing new.
//
// Timing: a push moves the focus at once; held, it repeats after
// repeatDelay, every repeatEvery. No two moves (from any pad, pushes or
// repeats) come closer than repeatEvery, and no two taps closer than
// that either, so a stick at full scale for ever or a button pressed
// hundreds of times a second moves no faster than a held key would.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace engine {

// The buttons that do something; a backend drops the others.
enum class PadButton { South, East, Start, Up, Down, Left, Right };

struct PadTiming {
    // Stick deflection (of full scale) that counts as a push, and the one
    // below which it ends: the gap keeps a stick resting near the edge from
    // pushing again and again.
    float pushAt = 0.5f, releaseAt = 0.35f;
    double repeatDelay = 0.4, repeatEvery = 0.1;
};

class GamepadKeys {
public:
    using KeySink = std::function<void(int keyCode)>;
    // Keys go to the sink; without one, to Director::keyReleased.
    explicit GamepadKeys(KeySink sink = {}, PadTiming timing = {});

    // `now` in seconds on any clock that never goes back; each call may
    // send a key at once.
    void button(int pad, PadButton button, bool down, double now);
    // The left stick, both axes as read together (-1 .. 1, left and up
    // negative): one axis at a time, a stick let go from a diagonal would
    // pass through a push along the other.
    void stick(int pad, float x, float y, double now);
    // A pad that is gone: whatever it held is let go, nothing repeats.
    void removed(int pad);
    // Sends what is due by now: a repeat, or a push that came too soon
    // after the last move.
    void update(double now);
    // When update() next has something to send (+infinity: nothing until
    // new input).
    double nextDue() const;
    const PadTiming& timing() const { return timing_; }
    // Keys sent so far: a loop asleep while it reads the pads wakes when
    // this grows.
    uint64_t keysSent() const { return sent_; }

private:
    enum Dir { kNone = -1, kUp, kDown, kLeft, kRight };
    enum Source { kDpad, kStick };
    struct Pad {
        uint64_t dpadPushed[4] = {0, 0, 0, 0};  // push order of held D-pad buttons, 0 = up
        float x = 0, y = 0;
        int dpad = kNone, stick = kNone, dir = kNone;
        Source latest = kDpad;
        double repeatAt = 0;
        bool south = false, east = false, start = false;
    };
    void setSource(Pad& pad, Source source, int dir, bool pushed, double now);
    int stickDir(const Pad& pad) const;
    void move(int dir, double now);
    void tap(bool& held, bool down, int keyCode, double now);
    void send(int keyCode);
    bool gapPassed(double since, double now) const;

    KeySink sink_;
    PadTiming timing_;
    std::map<int, Pad> pads_;
    uint64_t pushes_ = 0, sent_ = 0;
    double lastMove_, lastTap_;
    int waiting_ = kNone;  // a push held back by the gap
};

}  // namespace engine
