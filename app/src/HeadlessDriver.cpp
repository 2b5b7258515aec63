// The headless driver: offscreen view, frame stepping, input and pictures.
#include "app/HeadlessDriver.h"

#include "app/FrameClock.h"
#include "app/GameApp.h"
#include "app/SceneQuery.h"
#include "engine_backend/backend.h"

// Runs the game without a window. The offscreen view factory has to be set before launch, because
// launch asks it for a view while the director has none. After that the driver moves time only
// through step, which both advance methods call, while taps and keys go straight to the shared
// director.
HeadlessDriver::HeadlessDriver(std::shared_ptr<FrameClock> frameClock) : clock_(std::move(frameClock)) {}

void HeadlessDriver::useOffscreenView(int width, int height) {
    GameApp::setViewFactory(
        [width, height](const std::string&) { return engine::backend::makeOffscreenView(width, height); });
}

void HeadlessDriver::launch() {
    brindlecapLibraryLoad();
    brindlecapApp()->initGLContextAttrs();
    brindlecapApp()->applicationDidFinishLaunching();
    engine::AutoreleasePool::current().drain();
}

void HeadlessDriver::step(double dt) {
    engine::Director::instance().step(dt);
    // The clock may be null. It moves after the director, so during the director's step it has not
    // yet counted this dt.
    if (clock_) clock_->advance(dt);
    virtual_ += dt;
}

void HeadlessDriver::advance(double seconds, double frame) {
    // The threshold absorbs rounding left by the subtractions. With 0.25 seconds and a frame of
    // 0.1 the steps are 0.1, 0.1 and about 0.05; frame must be above zero or the loop never ends.
    while (seconds > 1e-9) {
        const double dt = seconds < frame ? seconds : frame;
        step(dt);
        seconds -= dt;
    }
}

bool HeadlessDriver::advanceUntil(const std::function<bool()>& cond, double maxSeconds, double frame) {
    // The condition is tested before the limit, so one already true costs no step and one met by
    // the last frame still counts.
    for (double t = 0; !cond(); t += frame) {
        if (t >= maxSeconds) return false;
        step(frame);
    }
    return true;
}

bool HeadlessDriver::tap(engine::Node* node) {
    if (!node || !node->isVisibleInTree()) return false;
    const engine::Size size = node->getContentSize();
    tapPoint(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    return true;
}

void HeadlessDriver::tapPoint(const engine::Vec2& world) {
    auto& director = engine::Director::instance();
    director.touchBegan(world);
    director.touchEnded(world);
}

bool HeadlessDriver::tapButton(const std::string& imageFile) { return tap(sceneq::button(imageFile)); }

void HeadlessDriver::pressKey(int keyCode) { engine::Director::instance().keyReleased(keyCode); }

bool HeadlessDriver::writePng(const std::string& path) {
    auto& director = engine::Director::instance();
    auto* view = director.getView();
    if (!view) return false;
    director.drawFrame();
    engine::Image image;
    return view->renderer().readPixels(image) && engine::writeImageFile(image, path);
}
