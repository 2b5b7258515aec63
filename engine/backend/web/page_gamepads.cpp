// Standard-mapping gamepads, read from navigator.getGamepads() on turns of
// the page's loop. The API sends no event for a button, only for a pad
// that comes or goes: the page is polled while one is there.
#include <emscripten.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/gamepad.h"
#include "engine_backend/web.h"
#include "engine_backend/web_gamepads.h"

namespace engine::backend::web {

namespace {

// A button held for less than this between two polls can be missed; a
// player's press lasts several times longer.
constexpr double kPollEvery = 1.0 / 30;
constexpr int kMaxPads = 8;
// What padsRead gives of one pad: its index, South, East, Start, the
// D-pad's up, down, left, right, and the left stick's x and y.
constexpr int kFields = 10;

EM_JS(void, padsListen, (), {
    Module.brindlePadsThere = false;
    var wake = function() {
        Module.brindlePadsThere = true;
        if (Module._brindle_wake_loop) Module._brindle_wake_loop();
    };
    window.addEventListener('gamepadconnected', wake);
    window.addEventListener('gamepaddisconnected', wake);
});

// Up to `max` standard pads into out; -1 when none is connected (then
// nothing is read again until one connects) or the page is hidden (its
// return to view wakes the loop).
EM_JS(int, padsRead, (double* out, int max), {
    // A hidden page is given no pad state: nothing is held until it is back.
    if (!Module.brindlePadsThere || document.hidden) return -1;
    var pads = [];
    try {
        pads = (navigator.getGamepads && navigator.getGamepads()) || [];
    } catch (e) {
        pads = [];  // refused by the page's permissions: as if none were there
    }
    var n = 0;
    for (var i = 0; i < pads.length && n < max; i++) {
        var p = pads[i];
        if (!p || !p.connected || p.mapping !== 'standard') continue;
        var b = p.buttons || [], a = p.axes || [];
        var on = function(k) {
            var x = b[k];
            if (x === undefined || x === null) return 0;
            return (typeof x === 'object' ? !!x.pressed : x > 0.5) ? 1 : 0;
        };
        var at = (out >> 3) + n * 10;
        HEAPF64[at] = p.index | 0;
        var used = [0, 1, 9, 12, 13, 14, 15];
        for (var k = 0; k < used.length; k++) HEAPF64[at + 1 + k] = on(used[k]);
        HEAPF64[at + 8] = +a[0] || 0;
        HEAPF64[at + 9] = +a[1] || 0;
        n++;
    }
    if (n == 0) Module.brindlePadsThere = false;
    return n == 0 ? -1 : n;
});

class PagePads {
public:
    // One turn of the page's loop: returns the wait until the next poll.
    double turn(double now) {
        double read[kMaxPads * kFields];
        const int count = padsRead(read, kMaxPads);
        std::set<int> seen;
        for (int i = 0; i < count; ++i) {
            const double* f = read + i * kFields;
            const int pad = int(f[0]);
            seen.insert(pad);
            const PadButton buttons[] = {PadButton::South, PadButton::East, PadButton::Start, PadButton::Up,
                                         PadButton::Down,  PadButton::Left, PadButton::Right};
            for (int k = 0; k < 7; ++k) keys_.button(pad, buttons[k], f[1 + k] != 0, now);
            keys_.stick(pad, float(f[8]), float(f[9]), now);
        }
        // A pad gone mid-press holds nothing.
        for (int pad : present_)
            if (!seen.count(pad)) keys_.removed(pad);
        present_ = seen;
        keys_.update(now);
        if (count < 0) return std::numeric_limits<double>::infinity();
        return std::min(kPollEvery, std::max(0.0, keys_.nextDue() - now));
    }

private:
    GamepadKeys keys_;
    std::set<int> present_;
};

}  // namespace

void listenForGamepads() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    padsListen();
    static PagePads pads;
    addLoopClient([](double now) { return pads.turn(now); });
}

}  // namespace engine::backend::web
