// The page's animation frames and visibility as the game's frame loop and
// background/foreground events; and whole frames timed for benchmarks.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES2/gl2.h>

#include <functional>

#include "engine/director.h"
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
