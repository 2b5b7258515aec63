// The page's frame loop: turns on animation frames while something moves,
// a timer while the next change is further off, nothing while only input
// can change the picture; visibility as background/foreground events; and
// whole frames timed for benchmarks.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine_backend/web.h"
#include "page_pacer.h"
#include "page_state.h"

namespace engine::backend::web {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
// A wait shorter than this is the next animation frame, not a timer.
constexpr double kTimerAtLeast = 0.02;
// A timer wakes this much before the deadline; the animation frame it asks
// for then lands on the deadline or the frame after.
constexpr double kTimerLeadMs = 8;

struct PageLoopState {
    std::function<double(double)> turn;
    std::vector<std::pair<int, std::function<double(double)>>> clients;
    int nextClient = 1;
    long timer = 0;
    bool framePending = false, timerPending = false, inTurn = false, wokeInTurn = false, running = false;
};

PageLoopState& loop() {
    static PageLoopState state;
    return state;
}

std::function<void(bool)>& visibilityFunction() {
    static std::function<void(bool)> fn;
    return fn;
}

void schedule(double wait);

EM_BOOL onAnimationFrame(double, void*) {
    auto& s = loop();
    s.framePending = false;
    if (!s.running) return false;
    const double now = emscripten_get_now() / 1000.0;
    s.inTurn = true;
    s.wokeInTurn = false;
    double wait = kForever;
    // Clients first: what a poll feeds the director is stepped this turn.
    // A copy, so a client may remove itself.
    auto clients = s.clients;
    for (auto& client : clients) wait = std::min(wait, client.second(now));
    if (s.turn) wait = std::min(wait, s.turn(now));
    s.inTurn = false;
    schedule(s.wokeInTurn ? 0 : wait);
    return false;  // one frame at a time: the next is asked for by schedule()
}

void requestFrame() {
    auto& s = loop();
    if (s.timerPending) {
        emscripten_clear_timeout(s.timer);
        s.timerPending = false;
    }
    if (s.framePending) return;
    s.framePending = true;
    emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void onTimer(void*) {
    loop().timerPending = false;
    requestFrame();
}

void schedule(double wait) {
    auto& s = loop();
    if (!(wait >= kTimerAtLeast)) {  // NaN too: better a frame too many than a stuck page
        requestFrame();
        return;
    }
    if (s.timerPending) {
        emscripten_clear_timeout(s.timer);
        s.timerPending = false;
    }
    if (std::isinf(wait)) return;
    s.timerPending = true;
    s.timer = emscripten_set_timeout(onTimer, std::max(0.0, wait * 1000.0 - kTimerLeadMs), nullptr);
}

// The game is told "hidden" while the tab is hidden or the picture lost.
bool tabHidden = false, pictureLost = false, told = false;

void tellPaused() {
    const bool paused = tabHidden || pictureLost;
    if (paused != told && visibilityFunction()) {
        told = paused;
        visibilityFunction()(paused);
    }
    wakePageLoop();
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    tabHidden = e->hidden != 0;
    tellPaused();
    return false;
}

EM_JS(void, pageErrorText, (const char* text), {
    var box = document.getElementById('status');
    if (box) {
        box.textContent = UTF8ToString(text);
        box.hidden = false;
    }
    console.error(UTF8ToString(text));
});

}  // namespace

void runPageLoop(std::function<double(double now)> turn) {
    auto& s = loop();
    s.turn = std::move(turn);
    s.running = true;
    requestFrame();
}

void wakePageLoop() {
    auto& s = loop();
    if (!s.running) return;
    if (s.inTurn) {
        s.wokeInTurn = true;
        return;
    }
    requestFrame();
}

void runDirectorOnPage(std::function<void()> firstFrame) {
    static PagePacer pacer;
    runPageLoop([firstFrame = std::move(firstFrame), shown = false](double now) mutable {
        const double wait = pacer.turn(now);
        if (!shown && Director::instance().framesDrawn() > 0) {
            shown = true;
            if (firstFrame) firstFrame();
        }
        return wait;
    });
}

int addLoopClient(std::function<double(double now)> client) {
    if (!client) return 0;
    auto& s = loop();
    const int id = s.nextClient++;
    s.clients.emplace_back(id, std::move(client));
    wakePageLoop();
    return id;
}

void removeLoopClient(int id) {
    auto& c = loop().clients;
    c.erase(std::remove_if(c.begin(), c.end(), [id](const auto& e) { return e.first == id; }), c.end());
}

void onPageHidden(std::function<void(bool hidden)> fn) {
    visibilityFunction() = std::move(fn);
    told = false;
    emscripten_set_visibilitychange_callback(nullptr, false, onVisibility);
    tellPaused();
}

void setPictureLost(bool lost) {
    pictureLost = lost;
    tellPaused();
}

namespace {
// Reading a pixel back waits for the GPU to finish the frame (WebGL's
// finish does not).
void waitForGpu() {
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}
}  // namespace

double timeWholeFrames(int count) {
    if (count <= 0) return 0;
    auto& director = Director::instance();
    waitForGpu();
    const double start = emscripten_get_now();
    for (int i = 0; i < count; ++i) {
        director.drawFrame();
        waitForGpu();
    }
    // The canvas must show the running game again, not the last bench frame's state.
    director.invalidateFrame();
    return (emscripten_get_now() - start) / count;
}

void showPageError(const std::string& message) { pageErrorText(message.c_str()); }

}  // namespace engine::backend::web

// For the page's own scripts (a sound that ended, web_audio.cpp).
extern "C" EMSCRIPTEN_KEEPALIVE void brindle_wake_loop() { engine::backend::web::wakePageLoop(); }
