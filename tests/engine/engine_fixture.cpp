// The recording renderer and the engine fixture.
#include "engine_fixture.h"

namespace enginetest {

// Supplies a fixed 4 x 2 image or a requested failure for captures, and builds up and clears the
// director around a test. Time passes only through advance.
bool RecordingRenderer::readPixels(engine::Image& out) {
    if (failReads) return false;
    out.width = 4;
    out.height = 2;
    out.rgba.assign(size_t(out.width * out.height * 4), 200);
    return true;
}

void EngineTest::SetUp() {
    director().reset();
    auto view = std::make_unique<FakeView>(engine::Size(400, 800));
    view_ = view.get();
    director().setView(std::move(view));
    director().runWithScene(engine::Scene::create());
}

void EngineTest::TearDown() {
    director().reset();
    // Frees autoreleased objects now instead of during a later test.
    engine::AutoreleasePool::current().drain();
}

void EngineTest::advance(double seconds, double frame) {
    // The tolerance prevents an extra tiny step from rounding left by the subtractions.
    while (seconds > 1e-9) {
        double dt = seconds < frame ? seconds : frame;
        director().step(dt);
        seconds -= dt;
    }
}

}  // namespace enginetest
