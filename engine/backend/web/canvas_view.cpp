// The page's canvas as the game's view: letterboxed at the game's aspect,
// a backing store of CSS size times the device pixel ratio, laid out again
// on resize and rotation; mouse, one finger and keys mapped like the
// desktop window's. A lost WebGL context pauses the game until the browser
// gives it back; one that stays lost says so on the page.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/node.h"
#include "engine_backend/web.h"
#include "page_state.h"
#include "webgl_renderer.h"

namespace engine::backend::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's place on the page in CSS pixels.
EM_JS(void, canvasRect, (double* out), {
    var r = document.getElementById('canvas').getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
});

// A short line over the canvas while the picture is gone (null: none).
EM_JS(void, pausedNotice, (const char* text), {
    var box = document.getElementById('brindle-paused');
    if (!text) {
        if (box) box.hidden = true;
        return;
    }
    if (!box) {
        box = document.createElement('div');
        box.id = 'brindle-paused';
        box.setAttribute('role', 'status');
        box.style.cssText = 'position:fixed;left:0;right:0;top:45%;text-align:center;color:#ccd;' +
                            'font:16px sans-serif;padding:0 1em;pointer-events:none';
        document.body.appendChild(box);
    }
    box.textContent = UTF8ToString(text);
    box.hidden = false;
});

// A loss the browser mends at once is not worth a word.
constexpr double kNoticeAfterMs = 1500;

EM_JS(double, windowInnerWidth, (), { return window.innerWidth; });
EM_JS(double, windowInnerHeight, (), { return window.innerHeight; });

int keyCodeFor(const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    if (key == "Escape") return kKeyBack;
    if (key == "Backspace") return kKeyBackspace;
    if (key == "ArrowLeft") return kKeyLeft;
    if (key == "ArrowRight") return kKeyRight;
    if (key == "ArrowUp") return kKeyUp;
    if (key == "ArrowDown") return kKeyDown;
    if (key == "Enter") return kKeyEnter;
    if (key == " ") return kKeySpace;
    return kKeyOther;
}

class CanvasView : public View {
public:
    CanvasView(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, Size points, std::string pausedLine)
        : context_(context), points_(points), pausedLine_(std::move(pausedLine)),
          renderer_(std::make_unique<WebGlRenderer>(points)) {
        // A task posted for the next step (a finished fetch) wakes the page.
        Director::instance().setWakeHandler([] { wakePageLoop(); });
    }

    ~CanvasView() override {
        emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_touchstart_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchmove_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchend_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchcancel_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_webglcontextlost_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, true, nullptr);
        if (noticeTimer_) emscripten_clear_timeout(noticeTimer_);
        Director::instance().setWakeHandler(nullptr);
        renderer_.reset();
        emscripten_webgl_destroy_context(context_);
    }

    bool ready() const { return renderer_->ready(); }

    void listen() {
        emscripten_set_mousedown_callback(kCanvas, this, true, &CanvasView::onMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &CanvasView::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &CanvasView::onMouse);
        emscripten_set_touchstart_callback(kCanvas, this, true, &CanvasView::onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, &CanvasView::onTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, &CanvasView::onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, &CanvasView::onTouch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &CanvasView::onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &CanvasView::onKey);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &CanvasView::onResize);
        emscripten_set_webglcontextlost_callback(kCanvas, this, true, &CanvasView::onContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, true, &CanvasView::onContextRestored);
        layOut();
    }

    Size frameSize() const override { return points_; }
    Renderer& renderer() override { return *renderer_; }
    void wake() override { wakePageLoop(); }

    bool pollEvents() override {
        auto& director = Director::instance();
        // A tap before the other assets are in waits for them (the screen it
        // opens needs them); their arrival wakes the loop.
        if (!assetsLoaded()) return true;
        while (!events_.empty()) {
            Event e = events_.front();
            events_.pop_front();
            switch (e.kind) {
            case Event::Began: director.touchBegan(e.at); break;
            case Event::Moved: director.touchMoved(e.at); break;
            case Event::Ended: director.touchEnded(e.at); break;
            case Event::Key: director.keyReleased(e.key); break;
            }
        }
        return true;
    }

    // The CSS box: the largest rectangle of the game's aspect in the window.
    void layOut() {
        double w = windowInnerWidth(), h = windowInnerHeight();
        if (!(w > 0 && h > 0)) return;
        const double aspect = points_.width / points_.height;
        double cssW = w, cssH = w / aspect;
        if (cssH > h) {
            cssH = h;
            cssW = h * aspect;
        }
        cssW = std::floor(cssW);
        cssH = std::floor(cssH);
        emscripten_set_element_css_size(kCanvas, cssW, cssH);
        const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
        const int bufferW = std::max(1, int(std::lround(cssW * ratio)));
        const int bufferH = std::max(1, int(std::lround(cssH * ratio)));
        emscripten_set_canvas_element_size(kCanvas, bufferW, bufferH);
        renderer_->setBufferSize(bufferW, bufferH);
        cssW_ = cssW;
        cssH_ = cssH;
        // A resized canvas has lost its picture.
        Director::instance().invalidateFrame();
        wakePageLoop();
    }

private:
    struct Event {
        enum Kind { Began, Moved, Ended, Key } kind;
        Vec2 at;
        int key = 0;
    };

    // Input for the next turn, which it asks for at once.
    void queue(const Event& e) {
        events_.push_back(e);
        wakePageLoop();
    }

    // Page coordinates (CSS pixels) to canvas points, origin bottom-left.
    Vec2 toPoints(double clientX, double clientY) const {
        double rect[2] = {0, 0};
        canvasRect(rect);
        if (cssW_ <= 0 || cssH_ <= 0) return {};
        double x = (clientX - rect[0]) / cssW_ * points_.width;
        double y = (clientY - rect[1]) / cssH_ * points_.height;
        return {float(x), float(points_.height - y)};
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<CanvasView*>(user);
        Vec2 at = self->toPoints(e->clientX, e->clientY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && !self->touching_) {
            self->mouseDown_ = true;
            self->queue({Event::Began, at});
            return true;
        }
        if (!self->mouseDown_) return false;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) self->queue({Event::Moved, at});
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
            self->mouseDown_ = false;
            self->queue({Event::Ended, at});
        }
        return false;
    }

    // One finger at a time: the first that lands is followed until it
    // lifts. Consuming every touch event stops the browser's scrolling,
    // zooming and the mouse events it would emulate (a second tap).
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* self = static_cast<CanvasView*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vec2 at = self->toPoints(t.clientX, t.clientY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (self->touching_ || self->mouseDown_) continue;
                self->touching_ = true;
                self->finger_ = t.identifier;
                self->queue({Event::Began, at});
            } else if (self->touching_ && t.identifier == self->finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    self->queue({Event::Moved, at});
                } else {
                    self->touching_ = false;
                    self->queue({Event::Ended, at});
                }
            }
        }
        return true;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto* self = static_cast<CanvasView*>(user);
        int code = keyCodeFor(*e);
        if (type == EMSCRIPTEN_EVENT_KEYUP && code != kKeyOther) self->queue({Event::Key, {}, code});
        // Keys the game uses must not also scroll the page or go back a page.
        return code != kKeyOther;
    }

    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
        static_cast<CanvasView*>(user)->layOut();
        return false;
    }

    // True prevents the default, without which the browser never restores.
    static EM_BOOL onContextLost(int, const void*, void* user) {
        auto* self = static_cast<CanvasView*>(user);
        self->renderer_->contextLost();
        // Taps on a picture no one sees do not count.
        self->events_.clear();
        self->mouseDown_ = self->touching_ = false;
        setPictureLost(true);
        if (!self->noticeTimer_) self->noticeTimer_ = emscripten_set_timeout(&CanvasView::onStillLost, kNoticeAfterMs, self);
        return true;
    }

    static void onStillLost(void* user) {
        auto* self = static_cast<CanvasView*>(user);
        self->noticeTimer_ = 0;
        if (self->renderer_->lost())
            pausedNotice(self->pausedLine_.c_str());
    }

    static EM_BOOL onContextRestored(int, const void*, void* user) {
        auto* self = static_cast<CanvasView*>(user);
        emscripten_webgl_make_context_current(self->context_);
        if (!self->renderer_->restore() && self->renderer_->lost()) return true;  // no shader: stays paused
        if (self->noticeTimer_) emscripten_clear_timeout(self->noticeTimer_);
        self->noticeTimer_ = 0;
        pausedNotice(nullptr);
        // The size the canvas has now, and a whole frame.
        self->layOut();
        setPictureLost(false);
        return true;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
    Size points_;
    std::string pausedLine_;
    std::unique_ptr<WebGlRenderer> renderer_;
    std::deque<Event> events_;
    double cssW_ = 0, cssH_ = 0;
    bool mouseDown_ = false, touching_ = false;
    long finger_ = -1;
    long noticeTimer_ = 0;
};

}  // namespace

std::unique_ptr<View> makeCanvasView(Size points, const std::string& pausedLine) {
    if (!(points.width > 0 && points.height > 0)) return nullptr;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    // Frames repaint only what changed (see webgl_renderer.h).
    attrs.preserveDrawingBuffer = true;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    // Plain WebGL 1 is all the renderer uses; asking the browser for every
    // extension it has is a twentieth of a second of the page's start.
    attrs.enableExtensionsByDefault = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) return nullptr;
    emscripten_webgl_make_context_current(context);
    auto view = std::make_unique<CanvasView>(context, points, pausedLine);
    if (!view->ready()) return nullptr;
    view->listen();
    return view;
}

}  // namespace engine::backend::web
