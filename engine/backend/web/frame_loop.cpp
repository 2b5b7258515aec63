// The page's animation frames and visibility as the game's frame loop and
// background/foreground events.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <functional>

#include "engine_backend/web.h"

namespace engine::backend::web {

namespace {

std::function<void(double)>& frameFunction() {
    static std::function<void(double)> fn;
    return fn;
}

std::function<void(bool)>& visibilityFunction() {
    static std::function<void(bool)> fn;
    return fn;
}

double lastFrameMs = 0;

void onAnimationFrame() {
    const double now = emscripten_get_now();
    const double seconds = lastFrameMs > 0 ? (now - lastFrameMs) / 1000.0 : 0.0;
    lastFrameMs = now;
    if (frameFunction()) frameFunction()(seconds);
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (visibilityFunction()) visibilityFunction()(e->hidden != 0);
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

void runAnimationFrames(std::function<void(double seconds)> frame) {
    frameFunction() = std::move(frame);
    lastFrameMs = 0;
    // 0 fps: the browser's requestAnimationFrame paces the loop.
    emscripten_set_main_loop(onAnimationFrame, 0, false);
}

void onPageHidden(std::function<void(bool hidden)> fn) {
    visibilityFunction() = std::move(fn);
    emscripten_set_visibilitychange_callback(nullptr, false, onVisibility);
}

void showPageError(const std::string& message) { pageErrorText(message.c_str()); }

}  // namespace engine::backend::web
